#pragma once
// Building blocks of the synthesiser: a seeded random source, band-limited oscillators, a
// state-variable filter, envelopes and the output stage. Everything here is plain value state
// owned by the caller, so two renders with the same inputs give the same samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vantorra::synth {

inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A small counter-based generator (SplitMix64). Equal seeds give equal streams on every platform.
class Prng {
   public:
    explicit Prng(uint64_t seed) : state_(seed) {}

    uint64_t NextU64() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float NextFloat() { return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1): white noise.
    float NextNoise() { return NextFloat() * 2.0f - 1.0f; }

   private:
    uint64_t state_;
};

// Mixes several values into one seed (for per-note noise streams).
constexpr uint64_t MixSeed(uint64_t a, uint64_t b) {
    uint64_t z = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    z = (z ^ (z >> 33)) * 0xFF51AFD7ED558CCDull;
    return z ^ (z >> 33);
}

// Frequency in Hz of a (fractional) MIDI note number; 69 is A4 = 440 Hz.
inline float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }

// Correction of a band-limited step (polyBLEP) at phase t in [0, 1) for a step of size dt.
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// A phase accumulator with band-limited waveforms. `dt` is frequency / sample rate (below 0.5).
struct Oscillator {
    float phase = 0.0f;

    float Saw(float dt) {
        float value = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        Advance(dt);
        return value;
    }
    float Square(float dt) {
        float value = phase < 0.5f ? 1.0f : -1.0f;
        value += PolyBlep(phase, dt);
        float shifted = phase + 0.5f;
        if (shifted >= 1.0f) shifted -= 1.0f;
        value -= PolyBlep(shifted, dt);
        Advance(dt);
        return value;
    }
    float Sine(float dt) {
        float value = std::sin(kTwoPi * phase);
        Advance(dt);
        return value;
    }
    float Triangle(float dt) {
        float value = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        Advance(dt);
        return value;
    }
    void Advance(float dt) {
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
    }
};

// A topology-preserving state-variable filter (trapezoidal integration): stable under fast cutoff
// changes, which the plucks and sweeps need. Call SetCutoff before Process; cutoff is clamped below
// Nyquist.
class Svf {
   public:
    struct Output {
        float low, band, high;
    };

    void SetCutoff(float hz, float q, float sampleRate) {
        float limited = std::min(std::max(hz, 10.0f), sampleRate * 0.45f);
        g_ = std::tan(std::numbers::pi_v<float> * limited / sampleRate);
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    }
    Output Process(float input) {
        float v3 = input - ic2_;
        float v1 = a1_ * ic1_ + g_ * a1_ * v3;
        float v2 = ic2_ + g_ * v1;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        return {v2, v1, input - k_ * v1 - v2};
    }

   private:
    float g_ = 0.0f, k_ = 1.0f, a1_ = 1.0f;
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

// A rational tanh: within 2.5% of tanh, exact at 0 and saturating at +-1 from |x| = 3.
inline float FastTanh(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Attack-decay-sustain-release as a pure function of time since the note began; the release starts
// at `gate` seconds from the level reached then. Times in seconds.
struct Adsr {
    float attack = 0.005f, decay = 0.1f, sustain = 1.0f, release = 0.05f;

    float LevelHeld(float t) const {
        if (t < attack) return t / attack;
        float d = t - attack;
        if (d < decay) return 1.0f + (sustain - 1.0f) * (d / decay);
        return sustain;
    }
    float Level(float t, float gate) const {
        if (t < gate) return LevelHeld(t);
        float r = t - gate;
        if (r >= release) return 0.0f;
        return LevelHeld(gate) * (1.0f - r / release);
    }
};

// Equal-power panning: pan -1 is left, 0 centre, +1 right.
struct PanGains {
    float left, right;
};
inline PanGains EqualPowerPan(float pan) {
    float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * (std::numbers::pi_v<float> / 4.0f);
    return {std::cos(angle), std::sin(angle)};
}

// The output stage: linear up to the knee, then a smooth tanh shoulder that approaches but never
// passes the ceiling. The ceiling leaves headroom for the overshoot of lossy encoding, so decoded
// music stays inside [-1, 1] too.
inline constexpr float kSoftClipKnee = 0.8f;
inline constexpr float kSoftClipCeiling = 0.95f;
inline float SoftClip(float x) {
    float magnitude = std::fabs(x);
    if (magnitude <= kSoftClipKnee) return x;
    constexpr float headroom = kSoftClipCeiling - kSoftClipKnee;
    float shaped = kSoftClipKnee + headroom * std::tanh((magnitude - kSoftClipKnee) / headroom);
    return std::copysign(shaped, x);
}

}  // namespace vantorra::synth
