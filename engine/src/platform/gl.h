#pragma once
// The OpenGL API of the platform: epoxy's loader of desktop OpenGL 3.3 core, or Emscripten's
// OpenGL ES 3.0 (WebGL 2) in the browser. The renderer keeps to the part of OpenGL that both
// share; its shaders are written once and start with kGlslVersion, the one line that differs.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::platform {

#ifdef __EMSCRIPTEN__
// GLSL ES 3.00 has no default float precision in fragment shaders; every shader of ours sets it.
inline constexpr const char* kGlslVersion = "#version 300 es\n";
#else
inline constexpr const char* kGlslVersion = "#version 330 core\n";
#endif

}  // namespace engine::platform
