// The desktop platform: SDL2 on Linux with an OpenGL 3.3 core context (through epoxy), ALSA or
// another SDL audio driver, and the X11, Wayland or offscreen (EGL) video driver.

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../gl.h"
#include "../platform.h"
#include "engine/log.h"
#include "engine/window.h"

namespace engine {

namespace {

// GL drivers are shared objects SDL loads at run time and unloads at shutdown; their allocations
// then look leaked to LeakSanitizer and shutdown pays for the unload. Keeping every loaded object
// resident avoids both.
int PinLoaded(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// ALSA's library writes its own diagnostics to stderr (a dozen lines when there is no sound
// device): they go to the log file instead, and the terminal shows only the game's one line about
// the missing sound. The handler is ALSA's thread-local one (snd_lib_error_set_local), which
// its default handler calls, so the messages ALSA itself silences (while it looks for devices)
// stay silent; SDL opens the device on this thread.
using AlsaLocalErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                       const char* fmt, va_list arguments);
using AlsaSetLocalErrorHandler = AlsaLocalErrorHandler (*)(AlsaLocalErrorHandler handler);

void AlsaMessageToLog(const char* file, int line, const char* function, int err, const char* fmt,
                      va_list arguments) {
    char message[512] = "";
    if (fmt) std::vsnprintf(message, sizeof message, fmt, arguments);
    std::string text = std::string("Audio: ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) +
                       ":(" + (function ? function : "?") + ") " + message;
    // Codes below 500000 are negated errno values; ALSA's own codes lie above.
    if (err != 0 && std::abs(err) < 500000) text.append(": ").append(std::strerror(std::abs(err)));
    Log::Debug(text);
}

}  // namespace

bool HasDisplay() {
    for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

bool UseOffscreenDriverWithoutDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return std::string(driver) == "offscreen";
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return false;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return true;
}

namespace platform {

void SetGlContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
}

void OnGlContextCreated() { dl_iterate_phdr(PinLoaded, nullptr); }

const char* GlContextProblem() {
    static std::string problem;
    if (epoxy_gl_version() < 33 && !(epoxy_is_desktop_gl() == 0 && epoxy_gl_version() >= 30)) {
        problem = "OpenGL 3.3 (or ES 3.0) is needed; this context has " + std::to_string(epoxy_gl_version());
        return problem.c_str();
    }
    return "";
}

// SDL loads the same libasound when its ALSA backend starts, so the handler set here applies to
// it. The library stays loaded for the rest of the program, so the handler stays valid.
void PrepareAudioDriver() {
    thread_local const bool routed = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return false;
        auto set = reinterpret_cast<AlsaSetLocalErrorHandler>(dlsym(alsa, "snd_lib_error_set_local"));
        if (!set) return false;
        set(&AlsaMessageToLog);
        return true;
    }();
    (void)routed;
}

int AudioBlockFrames() { return 512; }

}  // namespace platform
}  // namespace engine
