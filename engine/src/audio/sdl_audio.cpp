// The SDL2 audio device backend: SDL's audio thread calls Mix; playback time is interpolated
// from the last mixed block with the wall clock.

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio_internal.h"
#include "engine/audio.h"
#include "engine/log.h"

namespace engine {
namespace {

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

// SDL loads the same libasound when its ALSA backend starts, so the handler set here applies to
// it. The library stays loaded for the rest of the program, so the handler stays valid.
void RouteAlsaMessagesToLog() {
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

class SdlAudioSystem final : public AudioSystem {
   public:
    bool Open() {
        RouteAlsaMessagesToLog();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: no audio subsystem (") + SDL_GetError() + "); sound is off");
            return false;
        }
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = &SdlAudioSystem::Callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            Log::Warning(std::string("Audio: no audio device (") + SDL_GetError() + "); sound is off");
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    ~SdlAudioSystem() override {
        if (device_) SDL_CloseAudioDevice(device_);  // waits for a running callback
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool isNull() const override { return false; }

   protected:
    // Between callbacks the voice moves on with the wall clock, within the block last mixed.
    double NowPosition(const Voice& v) const override {
        if (!v.mixed || !v.clip) return v.position;
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - v.mixTime).count();
        double at = v.mixStart + elapsed * v.clip->frequency() * std::max(v.pitch, 0.0f);
        return std::clamp(at, std::min(v.mixStart, v.mixEnd), std::max(v.mixStart, v.mixEnd));
    }

   private:
    static void Callback(void* self, Uint8* stream, int bytes) {
        auto* system = static_cast<SdlAudioSystem*>(self);
        auto* out = reinterpret_cast<float*>(stream);
        int frames = bytes / static_cast<int>(sizeof(float) * 2);
        std::memset(stream, 0, static_cast<size_t>(bytes));
        system->Mix(out, frames, system->spec_.freq);
        for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    bool initialised_ = false;
};

}  // namespace

std::unique_ptr<AudioSystem> CreateSdlAudioSystem() {
    auto system = std::make_unique<SdlAudioSystem>();
    if (!system->Open()) return nullptr;
    return system;
}

}  // namespace engine
