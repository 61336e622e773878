/*
 * Plays clips as voices: it decodes OGG Vorbis from memory, keeps a voice per audio source plus a
 * list of one-shots, and mixes them into stereo float blocks. AudioSource calls go to the current
 * world's AudioSystem, which finds the voice by the source's instance key and changes its state.
 * Positions move in Mix as blocks are rendered, or in Advance by elapsed time when the system is
 * null. EndFrame copies source settings into the voices and drops those whose source is gone.
 * mutex_ guards voices and one-shots, because Mix can run on an audio thread.
 */
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio_internal.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

// ---------------------------------------------------------------- OggReader

namespace detail {

// The data source handed to vorbisfile: a read cursor over borrowed bytes. The callbacks keep
// offset between 0 and size.
struct OggReader::Impl {
    OggVorbis_File file{};
    bool open = false;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t offset = 0;
};

namespace {
// Follows fread: the result counts items, not bytes, and a request past the end is cut to what
// remains, so 0 signals the end.
size_t ReadCb(void* ptr, size_t size, size_t count, void* source) {
    auto* s = static_cast<OggReader::Impl*>(source);
    size_t want = size * count;
    size_t n = std::min(want, s->size - s->offset);
    std::memcpy(ptr, s->data + s->offset, n);
    s->offset += n;
    return size ? n / size : 0;
}
int SeekCb(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<OggReader::Impl*>(source);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(s->offset)
                                        : static_cast<int64_t>(s->size);
    int64_t to = base + offset;
    // Landing exactly on size is allowed, as a seek to the end does that. A refused seek leaves
    // the cursor alone: at 900 of 1000 bytes, +200 returns -1.
    if (to < 0 || to > static_cast<int64_t>(s->size)) return -1;
    s->offset = static_cast<size_t>(to);
    return 0;
}
long TellCb(void* source) { return static_cast<long>(static_cast<OggReader::Impl*>(source)->offset); }
}  // namespace

OggReader::OggReader() : impl_(std::make_unique<Impl>()) {}
OggReader::~OggReader() {
    if (impl_->open) ov_clear(&impl_->file);
}

bool OggReader::Open(const uint8_t* data, size_t size) {
    impl_->data = data;
    impl_->size = size;
    impl_->offset = 0;
    // The close callback is null because the bytes belong to the caller. Seek and tell make the
    // stream seekable, which the total length and ov_pcm_seek depend on.
    ov_callbacks callbacks{ReadCb, SeekCb, nullptr, TellCb};
    if (ov_open_callbacks(impl_.get(), &impl_->file, nullptr, 0, callbacks) != 0) return false;
    // Set before the remaining checks, so the destructor releases the file even if Open goes on to
    // return false.
    impl_->open = true;
    vorbis_info* info = ov_info(&impl_->file, -1);
    if (!info) return false;
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate);
    frames_ = static_cast<int64_t>(ov_pcm_total(&impl_->file, -1));
    return channels_ > 0 && rate_ > 0 && frames_ >= 0;
}

bool OggReader::Seek(int64_t frame) { return impl_->open && ov_pcm_seek(&impl_->file, frame) == 0; }

// One call may return fewer frames than asked, so callers loop. A decode error also gives 0, just
// like the end.
int OggReader::Read(std::vector<float>& out, int maxFrames) {
    if (!impl_->open) return 0;
    float** pcm = nullptr;
    int section = 0;
    long n = ov_read_float(&impl_->file, &pcm, maxFrames, &section);
    if (n <= 0) return 0;
    size_t base = out.size();
    // vorbisfile delivers one array per channel; the loop interleaves them behind the existing
    // samples. In stereo, frame 3 of channel 1 lands at base + 7.
    out.resize(base + static_cast<size_t>(n) * static_cast<size_t>(channels_));
    for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels_; ++c)
            out[base + static_cast<size_t>(i) * static_cast<size_t>(channels_) + static_cast<size_t>(c)] =
                pcm[c][i];
    return static_cast<int>(n);
}

}  // namespace detail

// ---------------------------------------------------------------- voices

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

namespace {
uint64_t KeyOf(const AudioSource& s) { return s.GetInstanceId().key(); }
}  // namespace

// Creates the voice on first use, whereas FindVoice returns null for an unknown source. Neither
// locks; the caller holds mutex_.
AudioSystem::Voice& AudioSystem::VoiceOf(const AudioSource& source) {
    auto& slot = voices_[KeyOf(source)];
    if (!slot) slot = std::make_unique<Voice>();
    return *slot;
}

const AudioSystem::Voice* AudioSystem::FindVoice(const AudioSource& source) const {
    auto it = voices_.find(KeyOf(source));
    return it == voices_.end() ? nullptr : it->second.get();
}

// While the clip is unchanged, state and position are left alone, so this can run every frame on a
// playing voice.
void AudioSystem::ApplySettings(Voice& v, const AudioSource& s) {
    if (v.clip != s.clip) {
        // A new clip starts from its beginning, stopped.
        v.clip = s.clip;
        v.state = State::Stopped;
        // The decoder was opened on the previous clip's data; Play opens another when it is
        // needed.
        v.decoder.reset();
        v.Reset(0.0);
    }
    v.volume = s.volume;
    v.pitch = s.pitch;
    v.loop = s.loop;
    v.mute = s.mute;
}

double AudioSystem::NowPosition(const Voice& v) const { return v.position; }

// A playing voice is not restarted, only its settings are refreshed. A paused or stopped one
// starts from its stored position, which Stop sets to 0 and Seek can set elsewhere.
void AudioSystem::Play(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    Voice& v = VoiceOf(s);
    ApplySettings(v, s);
    if (!v.clip || v.state == State::Playing) return;
    if (v.clip->streamed() && !v.decoder) {
        v.decoder = std::make_unique<Decoder>();
        if (!v.decoder->Open(*v.clip)) {
            Log::Error("AudioSource '" + s.name() + "': clip '" + v.clip->name() + "' cannot be decoded");
            v.decoder.reset();
            return;
        }
    }
    v.state = State::Playing;
    // The times of the last mixed block are stale now; clearing the flag holds NowPosition at the
    // stored position until the next Mix.
    v.mixed = false;
}

void AudioSystem::Pause(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(KeyOf(s));
    if (it == voices_.end() || it->second->state != State::Playing) return;
    Voice& v = *it->second;
    // Mix runs ahead of what is heard, so the voice goes back to the current estimate. With a
    // 48000 Hz clip at pitch 1 and a block from 4800 to 5824, pausing after 10 ms stores 5280.
    v.Reset(NowPosition(v));
    v.state = State::Paused;
}

void AudioSystem::UnPause(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(KeyOf(s));
    if (it == voices_.end() || it->second->state != State::Paused) return;
    it->second->state = State::Playing;
    it->second->mixed = false;
}

// Keeps the voice and its decoder for the next Play; Decoder::Ensure seeks back if the start has
// left its buffer.
void AudioSystem::Stop(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(KeyOf(s));
    if (it == voices_.end()) return;
    it->second->state = State::Stopped;
    it->second->Reset(0.0);
}

void AudioSystem::Forget(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    voices_.erase(KeyOf(s));
}

// Takes a snapshot of the source's settings. Later changes to the source, or its Stop, do not
// reach this voice, and with loop left false it ends by itself.
void AudioSystem::PlayOneShot(const AudioSource& s, const AudioClipRef& clip, float volumeScale) {
    if (!clip) return;
    std::lock_guard lock(mutex_);
    auto v = std::make_unique<Voice>();
    v->clip = clip;
    v->volume = s.volume * volumeScale;
    v->pitch = s.pitch;
    v->mute = s.mute;
    if (clip->streamed()) {
        v->decoder = std::make_unique<Decoder>();
        if (!v->decoder->Open(*clip)) return;
    }
    v->state = State::Playing;
    oneShots_.push_back(std::move(v));
}

AudioSystem::State AudioSystem::StateOf(const AudioSource& s) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindVoice(s);
    return v ? v->state : State::Stopped;
}

double AudioSystem::TimeOf(const AudioSource& s) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindVoice(s);
    if (!v || !v->clip) return 0.0;
    double pos = v->state == State::Playing ? NowPosition(*v) : v->position;
    return pos / v->clip->frequency();
}

void AudioSystem::Seek(const AudioSource& s, double seconds) {
    std::lock_guard lock(mutex_);
    Voice& v = VoiceOf(s);
    // Picks up a changed clip before the position is set; otherwise the next EndFrame would see
    // the change and reset the position to 0.
    ApplySettings(v, s);
    if (!v.clip) return;
    double frames = static_cast<double>(v.clip->samples());
    // The inner max keeps the upper bound from falling below the lower one for an empty clip.
    // Seeking to 5 s in a 48000-frame clip at 48000 Hz gives 47999.
    v.Reset(std::clamp(seconds * v.clip->frequency(), 0.0, std::max(frames - 1.0, 0.0)));
}

int AudioSystem::playingCount() const {
    std::lock_guard lock(mutex_);
    // Finished one-shots are erased by Mix and Advance, so those in the list count as playing.
    int n = static_cast<int>(oneShots_.size());
    for (const auto& [key, v] : voices_)
        if (v->state == State::Playing) ++n;
    return n;
}

void AudioSystem::Advance(double seconds) {
    std::lock_guard lock(mutex_);
    auto step = [&](Voice& v) {
        if (v.state != State::Playing || !v.clip) return;
        const double frames = static_cast<double>(v.clip->samples());
        v.position += seconds * v.clip->frequency() * std::max(v.pitch, 0.0f);
        if (v.position >= frames) {
            if (v.loop && frames > 0) {
                // fmod copes with a step longer than the clip: 100 frames, position 90 plus 250
                // gives 340, then 40.
                v.position = std::fmod(v.position, frames);
            } else {
                v.state = State::Stopped;
                v.position = 0.0;
            }
        }
    };
    for (auto& [key, v] : voices_) step(*v);
    for (auto& v : oneShots_) step(*v);
    std::erase_if(oneShots_, [](const std::unique_ptr<Voice>& v) { return v->state != State::Playing; });
}

void AudioSystem::BeginFrame() {
    // Limited to the null system, since elsewhere Mix moves the positions and they would advance
    // twice.
    if (isNull()) Advance(Time::unscaledDeltaTime);
}

void AudioSystem::EndFrame() {
    World* world = World::CurrentOrNull();
    if (!world) return;
    std::lock_guard lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end();) {
        // Splits the map key back into the two halves of the id, low 32 bits first.
        ObjectId id{static_cast<uint32_t>(it->first & 0xFFFFFFFFu), static_cast<uint32_t>(it->first >> 32)};
        auto* source = dynamic_cast<AudioSource*>(world->Lookup(id));
        if (!source) {
            it = voices_.erase(it);
            continue;
        }
        ApplySettings(*it->second, *source);
        ++it;
    }
}

// Adds to out, so the caller must clear it first; it must hold frames * 2 floats, left and right
// interleaved.
void AudioSystem::Mix(float* out, int frames, int rate) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    auto mixVoice = [&](Voice& v) {
        if (v.state != State::Playing || !v.clip || frames <= 0) return;
        const AudioClip& clip = *v.clip;
        const int64_t total = clip.samples();
        const int ch = clip.channels();
        // Clip frames per output frame, which resamples and applies pitch at once: 44100 Hz into
        // 48000 Hz at pitch 1 gives 0.91875. A negative pitch counts as 0.
        const double step = static_cast<double>(clip.frequency()) / rate * std::max(v.pitch, 0.0f);
        // A muted voice is still mixed at zero gain, so its position keeps moving.
        const float gain = v.mute ? 0.0f : v.volume * masterVolume;
        v.mixStart = v.position;
        v.mixTime = now;
        double pos = v.position;
        int i = 0;
        while (i < frames && v.state == State::Playing) {
            if (pos >= static_cast<double>(total)) {
                if (v.loop && total > 0) {
                    // Keeps the fraction past the end, so 100.25 in a 100-frame clip goes on at
                    // 0.25 and the loop stays in time.
                    pos = std::fmod(pos, static_cast<double>(total));
                } else {
                    v.state = State::Stopped;
                    pos = 0.0;
                    break;
                }
            }
            // Frames until the clip ends (or the block does).
            int run = frames - i;
            // Rounding up counts the steps that start before the end: with 100 frames, position
            // 98.5 and step 0.5, the run is 3, reading 98.5, 99 and 99.5.
            if (step > 0)
                run = std::min<int>(run,
                                    static_cast<int>(std::ceil((static_cast<double>(total) - pos) / step)));
            run = std::max(run, 1);
            // The 2 extra frames cover the right-hand neighbour used in interpolation and the
            // exclusive upper bound.
            if (v.decoder)
                v.decoder->Ensure(static_cast<int64_t>(pos), static_cast<int64_t>(pos + run * step) + 2);
            for (int k = 0; k < run; ++k, ++i) {
                auto f0 = static_cast<int64_t>(pos);
                float frac = static_cast<float>(pos - static_cast<double>(f0));
                // The last frame has no successor, so it is blended with itself, even in a loop.
                int64_t f1 = std::min(f0 + 1, total - 1);
                float l, r;
                if (v.decoder) {
                    float a0 = v.decoder->At(f0, 0), a1 = v.decoder->At(f1, 0);
                    l = a0 + (a1 - a0) * frac;
                    if (ch > 1) {
                        float b0 = v.decoder->At(f0, 1), b1 = v.decoder->At(f1, 1);
                        r = b0 + (b1 - b0) * frac;
                    } else {
                        r = l;
                    }
                } else {
                    const float* d = clip.data().data();
                    float a0 = d[f0 * ch], a1 = d[f1 * ch];
                    l = a0 + (a1 - a0) * frac;
                    // Mono goes to both sides; channels past the second are not read.
                    if (ch > 1) {
                        float b0 = d[f0 * ch + 1], b1 = d[f1 * ch + 1];
                        r = b0 + (b1 - b0) * frac;
                    } else {
                        r = l;
                    }
                }
                out[i * 2] += l * gain;
                out[i * 2 + 1] += r * gain;
                pos += step;
            }
        }
        // May be at or past the end here; the next block then wraps it or stops the voice.
        v.position = pos;
        v.mixEnd = pos;
        v.mixed = v.state == State::Playing;
    };
    for (auto& [key, v] : voices_) mixVoice(*v);
    for (auto& v : oneShots_) mixVoice(*v);
    std::erase_if(oneShots_, [](const std::unique_ptr<Voice>& v) { return v->state != State::Playing; });
}

// ---------------------------------------------------------------- AudioSource

namespace {
// Null without a current world, which turns the AudioSource calls below into no-ops or default
// results.
AudioSystem* Audio() {
    World* world = World::CurrentOrNull();
    return world ? &world->System<AudioSystem>() : nullptr;
}
}  // namespace

void AudioSource::Play() {
    if (auto* a = Audio()) a->Play(*this);
}
void AudioSource::Pause() {
    if (auto* a = Audio()) a->Pause(*this);
}
void AudioSource::UnPause() {
    if (auto* a = Audio()) a->UnPause(*this);
}
void AudioSource::Stop() {
    if (auto* a = Audio()) a->Stop(*this);
}
void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (auto* a = Audio()) a->PlayOneShot(*this, oneShot, volumeScale);
}
bool AudioSource::isPlaying() const {
    auto* a = Audio();
    return a && a->StateOf(*this) == AudioSystem::State::Playing;
}
bool AudioSource::isPaused() const {
    auto* a = Audio();
    return a && a->StateOf(*this) == AudioSystem::State::Paused;
}
float AudioSource::time() const {
    auto* a = Audio();
    return a ? static_cast<float>(a->TimeOf(*this)) : 0.0f;
}
void AudioSource::SetTime(float seconds) {
    if (auto* a = Audio()) a->Seek(*this, seconds);
}
int64_t AudioSource::timeSamples() const {
    auto* a = Audio();
    // Adding 0.5 rounds to the nearest frame, because the trip through seconds can leave 4799.9999
    // for frame 4800.
    return a && clip ? static_cast<int64_t>(a->TimeOf(*this) * clip->frequency() + 0.5) : 0;
}
void AudioSource::SetTimeSamples(int64_t frames) {
    if (auto* a = Audio(); a && clip) a->Seek(*this, static_cast<double>(frames) / clip->frequency());
}
// OnDisable stops the voice, so enabling the source again plays from the beginning.
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() {
    if (auto* a = Audio()) a->Forget(*this);
}

}  // namespace engine
