// The web platform: SDL2's Emscripten back end in the browser, an OpenGL ES 3.0 context that is
// WebGL 2, Web Audio through SDL's audio, and the page's canvas as the window.

#include <SDL.h>

#include "../gl.h"
#include "../platform.h"
#include "engine/window.h"

extern "C" void vantorra_sdl_support();  // page/sdl_support.js

namespace engine {

// The page always has its canvas to draw on.
bool HasDisplay() { return true; }
bool UseOffscreenDriverWithoutDisplay() { return false; }

namespace platform {

void SetGlContextAttributes() {
    // Version 3 of the ES profile is what SDL asks the browser for as WebGL 2.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // A multisampled default framebuffer cannot be the target of the renderer's final blit.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

void OnGlContextCreated() { vantorra_sdl_support(); }

const char* GlContextProblem() {
    // SDL gives an ES 3 context only when the browser has WebGL 2; a WebGL 1 context would
    // have failed to be made.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return "the browser gave no WebGL context";
    return "";
}

void PrepareAudioDriver() {}

int AudioBlockFrames() { return 2048; }

}  // namespace platform
}  // namespace engine
