// Sound effects. The tonal ones are tiny songs played on the music instruments; the noisy ones are
// written out sample by sample.

#include "synth/effects.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "synth/dsp.h"

namespace vantorra::synth {
namespace {

constexpr float kEffectPeak = 0.891f;  // -1 dBFS

// Rounds the length to whole frames, so 0.04 s at 48000 Hz gives 1920.
StereoBuffer Silence(double seconds, int sampleRate) {
    StereoBuffer buffer;
    buffer.sampleRate = sampleRate;
    buffer.Resize(std::llround(seconds * sampleRate));
    return buffer;
}

// Wraps the notes in a one-off song so that RenderSong mixes them. A duck depth of zero keeps the
// ducking gain at 1. The end fade takes 30% of the length, up to 0.25 s: a 0.22 s effect fades
// over 0.066 s, a 2 s one over 0.25 s.
StereoBuffer RenderNotes(double seconds, int sampleRate, uint64_t seed, std::vector<NoteEvent> events) {
    Song song;
    song.sampleRate = sampleRate;
    song.lengthFrames = std::llround(seconds * sampleRate);
    song.fadeOutSeconds = std::min(0.25, seconds * 0.3);
    song.duckDepth = 0.0f;
    song.masterGain = 1.0f;
    song.seed = seed;
    song.events = std::move(events);
    return RenderSong(song);
}

// An impact: a falling sine thump under a crushed, distorted noise burst.
StereoBuffer PlayerDeath1(int sampleRate) {
    StereoBuffer out = Silence(0.7, sampleRate);
    Prng random(0xDEA7001);
    Oscillator boom;
    Svf lowL, lowR;
    const float rate = static_cast<float>(sampleRate);
    lowL.SetCutoff(2200.0f, 0.9f, rate);
    lowR.SetCutoff(1900.0f, 0.9f, rate);
    float heldL = 0.0f, heldR = 0.0f;
    for (int64_t i = 0; i < out.Frames(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float attack = std::min(t / 0.001f, 1.0f);
        const float hz = 38.0f + 90.0f * std::exp(-t / 0.05f);
        const float thump = boom.Sine(hz / rate) * std::exp(-t / 0.12f) * attack;
        // Both channels draw from one generator, left first, so changing the number or order of
        // draws changes the noise in both. The filters run on every frame, though only one in
        // seven is kept, so their state stays continuous.
        const float noiseL = lowL.Process(random.NextNoise()).low;
        const float noiseR = lowR.Process(random.NextNoise()).low;
        // Sample-and-hold plus 4-bit steps: the crunch.
        if (i % 7 == 0) {
            // Rounding to eighths turns 0.30 into 0.25. Frame 0 passes the test above, so the held
            // values are set before their first use.
            heldL = std::round(noiseL * 8.0f) / 8.0f;
            heldR = std::round(noiseR * 8.0f) / 8.0f;
        }
        const float crunchEnv = std::exp(-t / 0.14f) * attack;
        // The thump is shared and the noise is not, which keeps the thump centred. tanh holds the
        // sum within 1 however hard the factor of 3 drives it.
        out.left[static_cast<size_t>(i)] = std::tanh(3.0f * (thump + heldL * crunchEnv * 1.4f));
        out.right[static_cast<size_t>(i)] = std::tanh(3.0f * (thump + heldR * crunchEnv * 1.4f));
    }
    return out;
}

// A descending glitch: a square wave falling from 1.4 kHz to 70 Hz in jittered, stuttering steps.
StereoBuffer PlayerDeath2(int sampleRate) {
    StereoBuffer out = Silence(0.9, sampleRate);
    Prng random(0xDEA7002);
    Oscillator square, detuned;
    const float rate = static_cast<float>(sampleRate);
    const int64_t segment = std::llround(0.03 * sampleRate);
    float jitter = 1.0f, gate = 1.0f, held = 0.0f;
    int64_t holdEvery = 1;
    for (int64_t i = 0; i < out.Frames(); ++i) {
        const float t = static_cast<float>(i) / rate;
        if (i % segment == 0) {
            // New values are drawn only at a segment start, so jitter and gate stay put for 30 ms.
            // A draw of 0.5 gives a jitter of 1.025; a second draw below 0.2 drops the level to
            // 15%.
            jitter = 0.8f + 0.45f * random.NextFloat();
            gate = random.NextFloat() < 0.2f ? 0.15f : 1.0f;
            holdEvery = 1 + static_cast<int64_t>(t * 14.0f);  // ever coarser towards the end
        }
        // Equal stretches of time lower the pitch by the same ratio, so halfway, at 0.45 s, it is
        // about 313 Hz before jitter.
        const float hz = 1400.0f * std::pow(70.0f / 1400.0f, t / 0.9f) * jitter;
        const float tone = square.Square(std::min(hz / rate, 0.45f)) * 0.6f +
                           detuned.Saw(std::min(hz * 1.5f / rate, 0.45f)) * 0.4f;
        // Only the left channel gets the held value; the right keeps the smooth tone. At 0.45 s
        // holdEvery is 7, so the left changes every seventh frame.
        if (i % holdEvery == 0) held = tone;
        // The 0.9 here and in the sweep must match the buffer length, or the level would not fall
        // to zero just at the end.
        const float env = std::min(t / 0.003f, 1.0f) * (1.0f - t / 0.9f) * gate;
        out.left[static_cast<size_t>(i)] = held * env;
        out.right[static_cast<size_t>(i)] = tone * env;
    }
    return out;
}

// A bright major arpeggio that settles on a held chord, two seconds long.
StereoBuffer Finishing(int sampleRate) {
    std::vector<NoteEvent> events;
    const int notes[] = {72, 76, 79, 84, 88, 91};  // C major, up two octaves
    for (int i = 0; i < 6; ++i) {
        const double at = i * 0.07;
        // Pan runs from -0.5 to 0.5 over the six notes, and the bell an octave above each pluck
        // takes the opposite side.
        const float pan = -0.5f + 0.2f * static_cast<float>(i);
        events.push_back({Patch::Pluck, at, 0.25, static_cast<float>(notes[i]), 0.8f, pan, 0.9f});
        events.push_back({Patch::Bell, at, 0.9, static_cast<float>(notes[i] + 12), 0.5f, -pan, 0.7f});
    }
    for (int note : {60, 64, 67, 72}) {
        events.push_back({Patch::Pad, 0.3, 0.9, static_cast<float>(note), 0.8f, 0.0f, 0.8f});
    }
    return RenderNotes(2.0, sampleRate, 0xF1415, std::move(events));
}

// A short tick: a damped 1.8 kHz sine with a click of noise.
StereoBuffer Click(int sampleRate) {
    StereoBuffer out = Silence(0.04, sampleRate);
    Prng random(0xC11C);
    Oscillator tone;
    const float rate = static_cast<float>(sampleRate);
    for (int64_t i = 0; i < out.Frames(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float attack = std::min(t / 0.0003f, 1.0f);
        // By the last frame the sine has decayed to about 0.1%, so the buffer can end without a
        // fade.
        const float value = (tone.Sine(1800.0f / rate) * std::exp(-t / 0.006f) +
                             random.NextNoise() * std::exp(-t / 0.0008f) * 0.3f) *
                            attack;
        out.left[static_cast<size_t>(i)] = value;
        out.right[static_cast<size_t>(i)] = value;
    }
    return out;
}

// Two notes seven semitones apart, each a pluck and a bell on opposite sides that swap for the
// second. The last note ends at 0.21 s, just where the 0.09 s fade begins.
StereoBuffer Checkpoint(int sampleRate) {
    return RenderNotes(0.3, sampleRate, 0xC4EC,
                       {{Patch::Pluck, 0.0, 0.08, 88.0f, 0.9f, -0.15f, 0.8f},
                        {Patch::Bell, 0.0, 0.1, 88.0f, 0.5f, 0.15f, 0.5f},
                        {Patch::Pluck, 0.09, 0.12, 95.0f, 0.9f, 0.15f, 0.8f},
                        {Patch::Bell, 0.09, 0.12, 95.0f, 0.5f, -0.15f, 0.5f}});
}

StereoBuffer ModeChange(int sampleRate) {
    return RenderNotes(0.22, sampleRate, 0x30DE,
                       {{Patch::Pluck, 0.0, 0.05, 79.0f, 0.8f, -0.3f, 1.0f},
                        {Patch::Pluck, 0.05, 0.05, 84.0f, 0.8f, 0.0f, 1.0f},
                        {Patch::Pluck, 0.1, 0.07, 91.0f, 0.9f, 0.3f, 1.0f}});
}

// A rising whoosh: a vibrato sweep from 300 Hz to 2.4 kHz over rising band noise, moving left to right.
StereoBuffer Teleport(int sampleRate) {
    StereoBuffer out = Silence(0.45, sampleRate);
    Prng random(0x7E1E);
    Oscillator tone, vibrato;
    Svf band;
    const float rate = static_cast<float>(sampleRate);
    const float length = 0.45f;
    for (int64_t i = 0; i < out.Frames(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float progress = t / length;
        // Frame 0 sets the cutoff before the filter's first use; after that an update every 16
        // frames saves work while the cutoff climbs from 400 towards 4800 Hz.
        if (i % 16 == 0) band.SetCutoff(400.0f * std::pow(12.0f, progress), 3.0f, rate);
        const float hz = 300.0f * std::pow(8.0f, progress) * (1.0f + 0.04f * vibrato.Sine(18.0f / rate));
        const float env = std::min(t / 0.02f, 1.0f) * std::min((length - t) / 0.08f, 1.0f);
        const float value =
            (tone.Sine(hz / rate) * 0.6f + band.Process(random.NextNoise()).band * 1.2f) * env;
        const PanGains pan = EqualPowerPan(-0.7f + 1.4f * progress);
        out.left[static_cast<size_t>(i)] = value * pan.left;
        out.right[static_cast<size_t>(i)] = value * pan.right;
    }
    return out;
}

// One gain serves both channels, so the stereo balance survives. Quiet effects are raised as well:
// a peak of 0.5 gives a gain of 1.782. A silent buffer returns early, which avoids dividing by
// zero.
void Normalise(StereoBuffer& buffer) {
    float peak = 0.0f;
    for (float v : buffer.left) peak = std::max(peak, std::fabs(v));
    for (float v : buffer.right) peak = std::max(peak, std::fabs(v));
    if (peak <= 0.0f) return;
    const float gain = kEffectPeak / peak;
    for (float& v : buffer.left) v *= gain;
    for (float& v : buffer.right) v *= gain;
}

struct EffectEntry {
    const char* name;
    StereoBuffer (*render)(int sampleRate);
};
// Names and listing order come from this table alone, so a new effect needs an entry here to be
// planned and rendered.
constexpr EffectEntry kEffects[] = {
    {"PlayerDeath1", PlayerDeath1}, {"PlayerDeath2", PlayerDeath2},
    {"Finishing", Finishing},       {"Click", Click},
    {"Checkpoint", Checkpoint},     {"Teleport", Teleport},
    {"ModeChange", ModeChange},
};

}  // namespace

std::vector<std::string> SoundEffectNames() {
    std::vector<std::string> names;
    for (const EffectEntry& entry : kEffects) names.emplace_back(entry.name);
    return names;
}

StereoBuffer RenderSoundEffect(const std::string& name, int sampleRate) {
    for (const EffectEntry& entry : kEffects) {
        if (name == entry.name) {
            StereoBuffer buffer = entry.render(sampleRate);
            Normalise(buffer);
            return buffer;
        }
    }
    throw std::out_of_range("no sound effect named " + name);
}

}  // namespace vantorra::synth
