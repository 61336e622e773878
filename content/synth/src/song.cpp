// The mixer: renders the notes that overlap the requested frames, ducks the non-drum bus under the
// kick (a sidechain computed from the kick times, not from the audio, so it is stateless too), then
// applies master gain, the end fade and the soft clipper.

#include "synth/song.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "synth/dsp.h"

namespace vantorra::synth {
namespace {

// Relative loudness of each instrument in the mix, in Patch order.
constexpr float kPatchLevel[kPatchCount] = {
    1.15f,  // Kick
    0.50f,  // Clap
    0.40f,  // Snare
    0.55f,  // ClosedHat
    0.40f,  // OpenHat
    0.62f,  // Bass
    0.30f,  // Pluck
    0.36f,  // Lead
    0.30f,  // Pad
    0.34f,  // Bell
    0.20f,  // Riser
    0.60f,  // Impact
};

constexpr double kVoiceFadeSeconds = 0.01;
constexpr float kBassDuck = 1.7f;  // the bass ducks this much deeper than the song's depth

int64_t ToFrames(double seconds, int sampleRate) { return std::llround(seconds * sampleRate); }

// Gain of the ducked bus at `frame` given the sorted kick start frames.
class Ducker {
   public:
    Ducker(const Song& song, std::vector<int64_t> kicks, float depth)
        : kicks_(std::move(kicks)),
          depth_(depth),
          hold_(0.008 * song.sampleRate),
          release_(song.duckRelease * song.SecondsPerBeat() * song.sampleRate),
          preAttack_(0.004 * song.sampleRate) {}

    float Gain(int64_t frame) {
        if (kicks_.empty() || depth_ <= 0.0f) return 1.0f;
        while (next_ < kicks_.size() && kicks_[next_] <= frame) ++next_;
        double amount = 0.0;
        if (next_ > 0) {
            double since = static_cast<double>(frame - kicks_[next_ - 1]);
            if (since < hold_) {
                amount = 1.0;
            } else if (since < hold_ + release_) {
                const double x = 1.0 - (since - hold_) / release_;  // 1 at the kick, 0 when recovered
                amount = x * x * (3.0 - 2.0 * x);
            }
        }
        if (next_ < kicks_.size()) {
            double until = static_cast<double>(kicks_[next_] - frame);
            if (until < preAttack_) amount = std::max(amount, 1.0 - until / preAttack_);
        }
        return static_cast<float>(1.0 - depth_ * amount);
    }

   private:
    std::vector<int64_t> kicks_;
    size_t next_ = 0;
    float depth_;
    double hold_, release_, preAttack_;
};

}  // namespace

StereoBuffer RenderSong(const Song& song, int64_t firstFrame, int64_t frameCount,
                        const RenderOptions& options) {
    const int64_t begin = std::clamp<int64_t>(firstFrame, 0, song.lengthFrames);
    const int64_t end =
        std::clamp<int64_t>(firstFrame + std::max<int64_t>(frameCount, 0), begin, song.lengthFrames);
    const int64_t count = end - begin;

    // The drum bus becomes the output. The bass gets out of the kick's way more than the rest, so
    // the beat owns the low end.
    StereoBuffer drums, ducked, bass;
    drums.sampleRate = song.sampleRate;
    drums.Resize(count);
    if (count == 0) return drums;
    ducked.Resize(count);
    bass.Resize(count);
    std::vector<float> noteLeft, noteRight;
    std::vector<int64_t> kicks;

    // A looping song also plays the tails that run past its end at its start.
    const int wraps = song.loops ? 2 : 1;
    for (size_t index = 0; index < song.events.size(); ++index) {
        const NoteEvent& event = song.events[index];
        for (int wrap = 0; wrap < wraps; ++wrap) {
            const int64_t start = ToFrames(event.start, song.sampleRate) - wrap * song.lengthFrames;
            const int64_t voiceFrames = ToFrames(event.length + PatchTail(event.patch), song.sampleRate);
            if (event.patch == Patch::Kick) kicks.push_back(start);
            if (options.soloPatch && event.patch != options.solo) continue;
            if (start >= end || start + voiceFrames <= begin) continue;
            const int64_t needed = std::min(start + voiceFrames, end) - start;
            noteLeft.assign(static_cast<size_t>(needed), 0.0f);
            noteRight.assign(static_cast<size_t>(needed), 0.0f);
            RenderNote(event, song.sampleRate, MixSeed(song.seed, index), needed, noteLeft.data(),
                       noteRight.data());
            StereoBuffer& bus = IsDrum(event.patch) || options.soloPatch ? drums
                                : event.patch == Patch::Bass             ? bass
                                                                         : ducked;
            const float level = options.soloPatch ? 1.0f : kPatchLevel[static_cast<int>(event.patch)];
            // Every voice fades out over its last few milliseconds, so cutting a tail never clicks.
            const int64_t fadeFrames =
                std::max<int64_t>(1, std::min(voiceFrames / 4, ToFrames(kVoiceFadeSeconds, song.sampleRate)));
            const int64_t fadeFrom = voiceFrames - fadeFrames;
            for (int64_t frame = std::max(start, begin); frame < start + needed; ++frame) {
                const int64_t src = frame - start;
                const size_t dst = static_cast<size_t>(frame - begin);
                float gain = level;
                if (src >= fadeFrom)
                    gain *= static_cast<float>(voiceFrames - src) / static_cast<float>(fadeFrames);
                bus.left[dst] += noteLeft[static_cast<size_t>(src)] * gain;
                bus.right[dst] += noteRight[static_cast<size_t>(src)] * gain;
            }
        }
    }

    if (options.soloPatch) return drums;

    std::sort(kicks.begin(), kicks.end());
    Ducker ducker(song, kicks, song.duckDepth);
    Ducker bassDucker(song, std::move(kicks), std::min(1.0f, song.duckDepth * kBassDuck));
    const int64_t fadeFrames = song.loops ? 0 : ToFrames(song.fadeOutSeconds, song.sampleRate);
    const int64_t fadeStart = song.lengthFrames - fadeFrames;
    for (int64_t frame = begin; frame < end; ++frame) {
        const size_t i = static_cast<size_t>(frame - begin);
        float gain = song.masterGain;
        if (fadeFrames > 0 && frame >= fadeStart) {
            double x = static_cast<double>(frame - fadeStart) / static_cast<double>(fadeFrames);
            gain *= static_cast<float>(0.5 * (1.0 + std::cos(std::numbers::pi * x)));
        }
        const float duck = ducker.Gain(frame), bassDuck = bassDucker.Gain(frame);
        drums.left[i] = SoftClip((drums.left[i] + ducked.left[i] * duck + bass.left[i] * bassDuck) * gain);
        drums.right[i] =
            SoftClip((drums.right[i] + ducked.right[i] * duck + bass.right[i] * bassDuck) * gain);
    }
    return drums;
}

}  // namespace vantorra::synth
