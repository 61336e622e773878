// The SDL2 audio device backend: SDL's audio thread calls Mix; playback time is interpolated
// from the last mixed block with the wall clock.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../platform/platform.h"
#include "audio_internal.h"
#include "engine/audio.h"
#include "engine/log.h"

namespace engine {
namespace {

class SdlAudioSystem final : public AudioSystem {
   public:
    // After false the object cannot play; the factory discards it and returns null, which its
    // caller must handle.
    bool Open() {
        platform::PrepareAudioDriver();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: no audio subsystem (") + SDL_GetError() + "); sound is off");
            return false;
        }
        // Recorded at once, so the destructor shuts the subsystem down even when no device opens.
        initialised_ = true;
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(platform::AudioBlockFrames());
        want.callback = &SdlAudioSystem::Callback;
        want.userdata = this;
        // Only the rate may differ from the request, so Callback can rely on stereo floats while
        // Mix is given the actual rate in spec_.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            Log::Warning(std::string("Audio: no audio device (") + SDL_GetError() + "); sound is off");
            return false;
        }
        // SDL opens devices paused; callbacks start from here, after spec_ has been filled in.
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
        // Limits the estimate to the last block, so a late callback holds the time at mixEnd. A
        // block from 4800 to 5824 that has run on to 6000 reports 5824.
        return std::clamp(at, std::min(v.mixStart, v.mixEnd), std::max(v.mixStart, v.mixEnd));
    }

   private:
    static void Callback(void* self, Uint8* stream, int bytes) {
        auto* system = static_cast<SdlAudioSystem*>(self);
        auto* out = reinterpret_cast<float*>(stream);
        // A stereo frame takes 8 bytes, so 8192 bytes are 1024 frames.
        int frames = bytes / static_cast<int>(sizeof(float) * 2);
        // Mix adds to the buffer, so it has to start as silence.
        std::memset(stream, 0, static_cast<size_t>(bytes));
        system->Mix(out, frames, system->spec_.freq);
        // Voices are summed without a limit: two at 0.8 make 1.6, cut to 1 here.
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
