# The web build's libraries (Emscripten): the same targets Dependencies.cmake gives the desktop
# build, made from the libraries scripts/build-web-deps.sh built with emcc from Debian's sources
# into VANTORRA_WEB_DEPS. The renderer's GL comes from Emscripten's WebGL 2 library, so
# PkgConfig::EPOXY is empty; the content client's HTTP goes through the browser's fetch API,
# so there is no libcurl.
set(VANTORRA_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where scripts/build-web-deps.sh installed the web build's libraries")
if(NOT EXISTS "${VANTORRA_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${VANTORRA_WEB_DEPS}: run scripts/build-web-deps.sh (./run web does)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${VANTORRA_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${VANTORRA_WEB_DEPS}")
# stb and nlohmann-json are copies of the Debian packages' headers.
include_directories(SYSTEM "${VANTORRA_WEB_DEPS}/include")
# The standard headers Emscripten's C++ library (libc++ 13) lacks, made from what it has.
include_directories(SYSTEM "${PROJECT_SOURCE_DIR}/engine/src/platform/web/compat")

find_package(Threads REQUIRED)
# Only the libraries of VANTORRA_WEB_DEPS: Emscripten's sysroot has an sdl2-config.cmake of its
# own that asks for its SDL port (-sUSE_SDL=2), which would download SDL.
macro(vantorra_web_package name)
  find_package(${name} REQUIRED CONFIG NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
               PATHS "${VANTORRA_WEB_DEPS}/lib/cmake/${name}")
endmacro()
vantorra_web_package(SDL2)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
vantorra_web_package(box2d)
vantorra_web_package(simdjson)
vantorra_web_package(Ogg)
vantorra_web_package(Vorbis)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(PkgConfig::VORBIS INTERFACE IMPORTED)
target_link_libraries(PkgConfig::VORBIS INTERFACE Vorbis::vorbisfile Vorbis::vorbis Ogg::ogg)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
