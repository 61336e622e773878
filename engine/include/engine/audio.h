#pragma once
// Audio: clips, sources and the mixer.
//
// An AudioClip is decoded sound (WAV, or OGG Vorbis decoded as it plays and sought exactly), or
// samples made by code. An AudioSource plays one clip at a time with its volume, pitch and loop
// flag; any number of sources play at once.
//
// The AudioSystem is the output. The default one (World::System<AudioSystem>(), used headless and
// in tests) is the null backend: nothing is heard and a playing source's time advances with the
// engine clock (unscaled frame time times pitch), so audio behaviour is deterministic. The real
// one mixes into an SDL2 audio device (CreateSdlAudioSystem); its playback time is interpolated
// between mixing callbacks, so it follows the wall clock within a few milliseconds.
//
// Playback state lives in the AudioSystem, keyed by the source: a clone of a template starts
// silent with the template's settings.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {

class AudioClip {
   public:
    // Samples made by code: interleaved floats in -1..1.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency);
    // A WAV (PCM 8/16/24/32-bit or float) or OGG Vorbis file, recognised by its contents. The
    // name defaults to the file name without folder and extension. nullptr (logged) on failure.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string name = "");
    static std::shared_ptr<AudioClip> FromMemory(std::string name, std::vector<uint8_t> bytes);
    ~AudioClip();

    const std::string& name() const { return name_; }
    // Length in seconds.
    float length() const {
        return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.0f;
    }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one per channel set).
    int64_t samples() const { return frames_; }
    bool streamed() const { return !ogg_.empty(); }

    // Decoded samples (empty for OGG clips, which decode as they play).
    const std::vector<float>& data() const { return pcm_; }
    const std::vector<uint8_t>& compressed() const { return ogg_; }

   private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    int64_t frames_ = 0;
    std::vector<float> pcm_;
    std::vector<uint8_t> ogg_;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// Writes interleaved samples as 16-bit PCM WAV / as OGG Vorbis (quality -0.1..1). False (logged)
// on failure.
bool WriteWav(const std::string& path, const std::vector<float>& interleaved, int channels, int frequency);
bool WriteOgg(const std::string& path, const std::vector<float>& interleaved, int channels, int frequency,
              float quality = 0.5f);

class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
   public:
    AudioClipRef clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback rate
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // starts playing when enabled

    // Plays from the current position (0 after Stop or the natural end; a seek while stopped
    // sets it). Playing on resumes a paused source; a playing source goes on unchanged.
    void Play();
    void Pause();
    void UnPause();
    // Stops and rewinds to 0.
    void Stop();
    // Plays `clip` once over whatever plays (no effect on time / isPlaying).
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);

    bool isPlaying() const;
    bool isPaused() const;
    // Playback position in seconds; setting it seeks (clamped to the clip).
    float time() const;
    void SetTime(float seconds);
    int64_t timeSamples() const;
    void SetTimeSamples(int64_t frames);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

class AudioSystem : public EngineSystem {
   public:
    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Current() { return World::Current().System<AudioSystem>(); }
    virtual bool isNull() const { return true; }

    // Master volume (the listener's). Atomic: the audio device's thread reads it while mixing.
    std::atomic<float> masterVolume{1.0f};

    // ---- used by AudioSource
    enum class State { Stopped, Playing, Paused };
    void Play(const AudioSource& source);
    void Pause(const AudioSource& source);
    void UnPause(const AudioSource& source);
    void Stop(const AudioSource& source);
    void Forget(const AudioSource& source);
    void PlayOneShot(const AudioSource& source, const AudioClipRef& clip, float volumeScale);
    State StateOf(const AudioSource& source) const;
    double TimeOf(const AudioSource& source) const;  // seconds
    void Seek(const AudioSource& source, double seconds);

    // Sources currently playing (one-shots included).
    int playingCount() const;

    // Null backend: advances playing sources by the unscaled frame time.
    void BeginFrame() override;
    // Copies each source's settings (volume, pitch, loop, clip) to its voice.
    void EndFrame() override;

    // Mixes `frames` stereo float frames at `rate` into `out` (adds nothing when silent). The
    // SDL backend calls this from its audio thread; tests may call it directly.
    void Mix(float* out, int frames, int rate);

    struct Voice;

   protected:
    struct Decoder;
    // Estimated position of a playing voice now (the SDL backend interpolates).
    virtual double NowPosition(const Voice& voice) const;
    void Advance(double seconds);  // the null backend's clock
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, std::unique_ptr<Voice>> voices_;
    std::vector<std::unique_ptr<Voice>> oneShots_;

   private:
    Voice& VoiceOf(const AudioSource& source);
    const Voice* FindVoice(const AudioSource& source) const;
    void ApplySettings(Voice& voice, const AudioSource& source);
};

// The SDL2 audio device backend; nullptr (logged) when no device can be opened.
std::unique_ptr<AudioSystem> CreateSdlAudioSystem();

}  // namespace engine
