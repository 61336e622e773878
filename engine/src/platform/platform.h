#pragma once
// What the desktop and the web platform do differently, behind one set of functions. Each
// platform's folder implements them (desktop/ with SDL2 on Linux, web/ with SDL2's Emscripten
// back end in the browser); the build compiles exactly one of the two. Only engine code
// includes this header: the game never sees which platform it runs on.

namespace engine::platform {

// Before the window's GL context is made: the context's API, version and profile (OpenGL 3.3
// core on the desktop, OpenGL ES 3.0 = WebGL 2 in the browser).
void SetGlContextAttributes();

// Right after the GL context became current.
void OnGlContextCreated();

// Why the current GL context cannot run the renderer ("" when it can).
const char* GlContextProblem();

// Before SDL's audio starts: routes the audio driver's own diagnostics to the log.
void PrepareAudioDriver();

// Sample frames of one block of the audio device. The browser's audio callback runs on the page's
// only thread between frames, so its blocks must outlast a slow frame.
int AudioBlockFrames();

}  // namespace engine::platform
