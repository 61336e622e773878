# vantorra_web_page(target): links the web build's executable as the game's page into
# VANTORRA_WEB_PAGE_DIR: target.html (the page, from the shell engine/src/platform/web/page/
# shell.html), target.js, target.wasm and target.data (the packed files: assets/ at /assets with
# the DejaVu Sans font of fonts-dejavu-core, the generated audio at /audio).
set(VANTORRA_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the web build writes the page")
set(VANTORRA_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
    "The text font packed into the page")

function(vantorra_web_page target)
  set(page ${PROJECT_SOURCE_DIR}/engine/src/platform/web/page)
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${VANTORRA_WEB_PAGE_DIR})
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${page}/shell.html"
    "SHELL:--pre-js ${page}/storage.js"
    "SHELL:--js-library ${page}/sdl_support.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${VANTORRA_WEB_FONT}@/assets/fonts/DejaVuSans.ttf"
    "SHELL:--preload-file ${VANTORRA_GENERATED_AUDIO_DIR}@/audio"
    -lidbfs.js
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=FS
    -sFORCE_FILESYSTEM=1
    # The HTML minifier step of Debian's emcc 3.1.6 fails (it passes its options as a list).
    -sMINIFY_HTML=0)
  # The page is rebuilt when what it packs or wraps changes.
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/* ${VANTORRA_GENERATED_AUDIO_DIR}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page}/shell.html ${page}/storage.js ${page}/sdl_support.js ${packed})
endfunction()
