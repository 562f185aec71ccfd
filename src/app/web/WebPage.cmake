# The browser page: brawlbox.html, .js, .wasm and .data (the assets, preloaded to /assets).
if(NOT BRAWLBOX_WEB_ASSETS OR NOT EXISTS ${BRAWLBOX_WEB_ASSETS}/Brawlbox)
  message(FATAL_ERROR "BRAWLBOX_WEB_ASSETS must name an assembled assets folder (tools/web/build.sh makes one)")
endif()
set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
set_target_properties(brawlbox PROPERTIES SUFFIX ".html")
# CMake and the shell mangle '$' in link flags: these go through a response file.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
# The link optimises the whole module again with binaryen; the sources are already compiled at
# -O3. Its -O2 gives a smaller page (wasm + js gzipped) than its -O3 in 60 % of the link time, and
# the game runs as fast (ten seeded simulated matches, timed in headless Chromium). A later
# -O on the link line wins over the build type's -O3.
target_link_options(brawlbox PRIVATE -O2
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -fwasm-exceptions
  -sEXPORTED_FUNCTIONS=_main,_brawlbox_status,_brawlbox_locate -sEXPORTED_RUNTIME_METHODS=ccall
  --shell-file ${web_dir}/shell.html --pre-js ${web_dir}/pre.js
  --preload-file ${BRAWLBOX_WEB_ASSETS}@/assets
  @${CMAKE_CURRENT_BINARY_DIR}/web-link.rsp)
set_property(TARGET brawlbox APPEND PROPERTY LINK_DEPENDS ${web_dir}/shell.html ${web_dir}/pre.js)
