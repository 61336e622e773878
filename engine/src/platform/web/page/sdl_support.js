// Emscripten's own JavaScript that SDL2's Emscripten back ends call (its port would ask for the
// same): the audio context's resume after the first touch, and calls of C function pointers.
// The platform calls vantorra_sdl_support once, which links them in.
mergeInto(LibraryManager.library, {
  vantorra_sdl_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  vantorra_sdl_support: function () {},
});
