# The libraries of the web build, from the prefix tools/web/build-libs.sh builds out of Debian's
# source packages, under the names the native build's find_package and pkg-config calls give.
if(NOT BRAWLBOX_WEB_PREFIX OR NOT EXISTS ${BRAWLBOX_WEB_PREFIX}/.done)
  message(FATAL_ERROR "BRAWLBOX_WEB_PREFIX must name the prefix tools/web/build-libs.sh built")
endif()
set(web ${BRAWLBOX_WEB_PREFIX})

function(brawlbox_web_target name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${arg_LIBS}")
endfunction()

brawlbox_web_target(glm::glm INCLUDES ${web}/include)
brawlbox_web_target(nlohmann_json::nlohmann_json INCLUDES ${web}/include)
brawlbox_web_target(SDL2::SDL2 INCLUDES ${web}/include/SDL2 LIBS ${web}/lib/libSDL2.a)
brawlbox_web_target(PkgConfig::SDL2_MIXER INCLUDES ${web}/include/SDL2 LIBS ${web}/lib/libSDL2_mixer.a)
brawlbox_web_target(Freetype::Freetype INCLUDES ${web}/include/freetype2 LIBS ${web}/lib/libfreetype.a)
# WebGL 2 comes with emscripten; libepoxy has no part in the browser.
brawlbox_web_target(PkgConfig::EPOXY)
brawlbox_web_target(PkgConfig::STB INCLUDES ${web}/include/stb)
brawlbox_web_target(Threads::Threads)
set(STB_INCLUDE_DIRS ${web}/include/stb)
set(BULLET_INCLUDE_DIRS ${web}/include/bullet)
set(BULLET_LIBRARIES ${web}/lib/libBulletDynamics.a ${web}/lib/libBulletCollision.a ${web}/lib/libLinearMath.a)
