# Profile-guided optimisation, for tools/profiled-build.sh only (not ./play or ./test: it takes a
# second build and a training run). BRAWLBOX_PROFILE=generate builds counting binaries, which write
# their counts beside the objects; =use compiles the same tree again from those counts. Only the
# choice of inlining, layout and unrolling follows the counts: the floats stay the same.
set(BRAWLBOX_PROFILE "" CACHE STRING "Profile-guided build step: empty, generate or use")
if(BRAWLBOX_PROFILE STREQUAL "generate")
  # The ad stand-in's thread runs beside the game loop: its counts need atomic updates.
  add_compile_options(-fprofile-generate -fprofile-update=prefer-atomic)
  add_link_options(-fprofile-generate)
elseif(BRAWLBOX_PROFILE STREQUAL "use")
  # Code the training never ran (menus, tools) is optimised as without a profile, and files without
  # counts are no error under -Werror.
  add_compile_options(-fprofile-use -fprofile-partial-training -Wno-missing-profile)
elseif(BRAWLBOX_PROFILE)
  message(FATAL_ERROR "BRAWLBOX_PROFILE must be empty, generate or use, not ${BRAWLBOX_PROFILE}")
endif()
