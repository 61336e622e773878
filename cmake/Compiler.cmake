# Compiler settings shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(VANTORRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The web build (Emscripten): C++ exceptions are caught as on the desktop (emcc's default would
# abort at the first throw).
if(EMSCRIPTEN)
  add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
  add_link_options(-fexceptions)
endif()

# The fuzz build: every library instrumented for libFuzzer's coverage, under both sanitizers;
# the fuzz targets link libFuzzer itself (fuzz/CMakeLists.txt).
if(VANTORRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTORRA_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Applies the project's warning set to a target of our own (never to system headers).
function(vantorra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VANTORRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The version every program reports with --version.
add_compile_definitions(VANTORRA_VERSION="${PROJECT_VERSION}")
