# Generated audio: the synthesiser library (vantorra_synth), its command-line generator
# (vantorra-synth OUTDIR) and the build step that writes the game's music (Ogg Vorbis), sound
# effects (WAV) and audio_manifest.json into VANTORRA_GENERATED_AUDIO_DIR. The repository holds no
# binary audio; every clean build makes it.
#
# Included from content/CMakeLists.txt. A target that reads the folder at run time calls
# vantorra_use_generated_audio(<target>).

# The web build synthesises nothing (its programs cannot run at build time): it packs the folder
# a desktop build generated (VANTORRA_GENERATED_AUDIO_DIR, given by scripts/build-web.sh) into
# the page's data, where the game reads it from /audio/.
if(EMSCRIPTEN)
  set(VANTORRA_GENERATED_AUDIO_DIR "" CACHE PATH "The generated music and sounds the page packs")
  if(NOT EXISTS "${VANTORRA_GENERATED_AUDIO_DIR}/audio_manifest.json")
    message(FATAL_ERROR "VANTORRA_GENERATED_AUDIO_DIR (${VANTORRA_GENERATED_AUDIO_DIR}) holds no generated audio")
  endif()
  add_custom_target(vantorra_generated_audio)
  function(vantorra_use_generated_audio target)
    target_compile_definitions(${target} PRIVATE VANTORRA_GENERATED_AUDIO_DIR="/audio/")
    target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
  endfunction()
  return()
endif()

set(VANTORRA_SYNTH_DIR ${CMAKE_CURRENT_LIST_DIR}/../content/synth)
cmake_path(NORMAL_PATH VANTORRA_SYNTH_DIR)
set(VANTORRA_GENERATED_AUDIO_DIR ${CMAKE_BINARY_DIR}/generated/audio CACHE PATH
    "Folder the build writes the generated music and sounds into; the game reads them from there")

# PkgConfig::VORBIS holds vorbisenc and vorbisfile only; the encoder also calls libvorbis and
# libogg directly, which the linker wants named.
if(NOT TARGET PkgConfig::VORBIS_CODEC)
  pkg_check_modules(VORBIS_CODEC REQUIRED IMPORTED_TARGET vorbis ogg)
endif()

file(GLOB vantorra_synth_sources CONFIGURE_DEPENDS ${VANTORRA_SYNTH_DIR}/src/*.cpp)

# The synthesiser, as the tests use it (instrumented in sanitizer builds).
add_library(vantorra_synth STATIC ${vantorra_synth_sources})
target_include_directories(vantorra_synth PUBLIC ${VANTORRA_SYNTH_DIR}/include)
target_link_libraries(vantorra_synth PUBLIC PkgConfig::VORBIS PkgConfig::VORBIS_CODEC Threads::Threads)
vantorra_warnings(vantorra_synth)

# The generator runs in every build, sanitizer builds included, so it gets its own optimised,
# uninstrumented copy of the synthesiser: the audio set takes seconds, not minutes, everywhere.
add_executable(vantorra-synth ${VANTORRA_SYNTH_DIR}/tool/main.cpp ${vantorra_synth_sources})
target_include_directories(vantorra-synth PRIVATE ${VANTORRA_SYNTH_DIR}/include)
target_link_libraries(vantorra-synth PRIVATE PkgConfig::VORBIS PkgConfig::VORBIS_CODEC Threads::Threads)
target_compile_options(vantorra-synth PRIVATE -O2 $<$<BOOL:${VANTORRA_SANITIZE}>:-fno-sanitize=all>)
vantorra_warnings(vantorra-synth)

set(vantorra_generated_audio_files ${VANTORRA_GENERATED_AUDIO_DIR}/audio_manifest.json)
foreach(track Dawn Neon Drift Ascend Depths Pulse MenuTheme)
  list(APPEND vantorra_generated_audio_files ${VANTORRA_GENERATED_AUDIO_DIR}/${track}.ogg)
endforeach()
foreach(sound PlayerDeath1 PlayerDeath2 Finishing Click Checkpoint Teleport ModeChange)
  list(APPEND vantorra_generated_audio_files ${VANTORRA_GENERATED_AUDIO_DIR}/${sound}.wav)
endforeach()

add_custom_command(
  OUTPUT ${vantorra_generated_audio_files}
  COMMAND vantorra-synth ${VANTORRA_GENERATED_AUDIO_DIR}
  DEPENDS vantorra-synth
  COMMENT "Generating music and sounds into ${VANTORRA_GENERATED_AUDIO_DIR}"
  VERBATIM)
add_custom_target(vantorra_generated_audio ALL DEPENDS ${vantorra_generated_audio_files})

# Gives `target` the folder as VANTORRA_GENERATED_AUDIO_DIR (with a trailing '/') and the JSON
# reader of the manifest.
function(vantorra_use_generated_audio target)
  target_compile_definitions(${target} PRIVATE VANTORRA_GENERATED_AUDIO_DIR="${VANTORRA_GENERATED_AUDIO_DIR}/")
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
endfunction()
