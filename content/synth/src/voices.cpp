// The instruments: each renders one note from its own start. Filter coefficients are updated every
// few samples (kControlBlock) because tan() per sample would dominate the cost.

#include <algorithm>
#include <cmath>

#include "synth/dsp.h"
#include "synth/song.h"

namespace vantorra::synth {
namespace {

// RenderNote bundles one note event, the sample rate, a frame count and two output buffers into a
// Voice, seeds a noise source and hands both to the renderer of the note's patch. Each renderer
// builds its own oscillators, filters and envelopes, runs from frame 0 and adds to the buffers, so
// overlapping notes mix by simple summing. Most envelopes are running values multiplied once a
// sample by a factor from Decay, so a loop has to visit its frames in order. PatchTail gives a
// length in seconds that has to cover the fade written into the matching renderer, so the two
// change together.
constexpr int kControlBlock = 16;

// Borrows the event and both buffers, so it must not outlive the RenderNote call that made it.
// Each buffer needs room for `frames` samples.
struct Voice {
    const NoteEvent& event;
    float sampleRate;
    int64_t frames;
    float* left;
    float* right;

    float Seconds(int64_t frame) const { return static_cast<float>(frame) / sampleRate; }
    float Gate() const { return static_cast<float>(event.length); }
    // Phase step per sample, in cycles. The cap keeps high notes below the half cycle a sample can
    // represent: at 48000 Hz nothing runs above 21600 Hz.
    float Dt(float hz) const { return std::min(hz / sampleRate, 0.45f); }
};

// Adds a mono sample at the note's pan.
struct MonoWriter {
    PanGains gains;
    float* left;
    float* right;
    void Add(int64_t frame, float value) const {
        left[frame] += value * gains.left;
        right[frame] += value * gains.right;
    }
};

// The pan gains are worked out once here, so a note keeps its position for its whole length.
MonoWriter Writer(const Voice& v) { return {EqualPowerPan(v.event.pan), v.left, v.right}; }

// Factor per sample that brings a level down to 1/e (about 37%) after `seconds`, and to about 5%
// after three times that. `seconds` must be above zero.
float Decay(float seconds, float sampleRate) { return std::exp(-1.0f / (seconds * sampleRate)); }

void RenderKick(const Voice& v, Prng& random) {
    MonoWriter out = Writer(v);
    constexpr float endHz = 46.0f, sweepHz = 125.0f, sweepTime = 0.032f;
    // Dividing by the curve's value at full drive brings a full-scale sine back to a peak of 1
    // after the saturation.
    const float drive = 1.8f, norm = 1.0f / FastTanh(drive);
    float bodyEnv = 1.0f, clickEnv = 1.0f, clickState = 0.0f, sweepEnv = 1.0f;
    const float bodyDecay = Decay(0.13f, v.sampleRate), clickDecay = Decay(0.0035f, v.sampleRate);
    // sweepEnv follows exp(-t / sweepTime), which the phase formula below relies on. The pitch
    // falls from 46 + 125 = 171 Hz to 46 Hz, and the sweep adds at most 125 * 0.032 = 4 cycles in
    // all.
    const float sweepDecay = Decay(sweepTime, v.sampleRate);
    for (int64_t i = 0; i < v.frames; ++i) {
        float t = v.Seconds(i);
        // The integral of the falling pitch, so the phase is exact at every sample.
        float cycles = endHz * t + sweepHz * sweepTime * (1.0f - sweepEnv);
        float attack = std::min(t / 0.0015f, 1.0f);
        float body = FastTanh(drive * std::sin(kTwoPi * cycles) * bodyEnv * attack) * norm;
        // A one-pole low-pass: the state moves 35% of the way to each new noise value, which dulls
        // the click. The click skips the body's attack ramp, so it is heard at once.
        clickState += 0.35f * (random.NextNoise() - clickState);
        float value = body + clickState * clickEnv * 0.5f;
        // Velocity comes after the saturation, so a soft kick is quieter but keeps the same tone.
        out.Add(i, value * v.event.velocity);
        bodyEnv *= bodyDecay;
        clickEnv *= clickDecay;
        sweepEnv *= sweepDecay;
    }
}

void RenderClap(const Voice& v, Prng& random) {
    MonoWriter out = Writer(v);
    Svf band;
    band.SetCutoff(1150.0f + 600.0f * v.event.brightness, 1.4f, v.sampleRate);
    // Three quick hand claps, then the room.
    const int64_t burstEvery = static_cast<int64_t>(0.011f * v.sampleRate);
    // The claps fall at 0, 11 and 22 ms, so the room enters about 5 ms after the last one.
    const int64_t roomStart = static_cast<int64_t>(0.027f * v.sampleRate);
    const float burstDecay = Decay(0.005f, v.sampleRate), roomDecay = Decay(0.12f, v.sampleRate);
    float burst = 0.0f, room = 0.8f;
    for (int64_t i = 0; i < v.frames; ++i) {
        // Set to 1, not added to, so what is left of the previous clap does not pile up.
        if (i < 3 * burstEvery && i % burstEvery == 0) burst = 1.0f;
        float env = burst;
        if (i >= roomStart) {
            // The louder of the two wins instead of their sum. At 27 ms the burst is down to about
            // 0.37, so the room's 0.8 takes over.
            env = std::max(env, room);
            room *= roomDecay;
        }
        float value = band.Process(random.NextNoise()).band * env * 2.2f;
        out.Add(i, value * v.event.velocity);
        burst *= burstDecay;
    }
}

void RenderSnare(const Voice& v, Prng& random) {
    MonoWriter out = Writer(v);
    Svf high;
    high.SetCutoff(1800.0f, 0.8f, v.sampleRate);
    Oscillator body;
    float bodyEnv = 1.0f, noiseEnv = 1.0f, pitchEnv = 1.0f;
    const float bodyDecay = Decay(0.06f, v.sampleRate), noiseDecay = Decay(0.13f, v.sampleRate);
    const float pitchDecay = Decay(0.015f, v.sampleRate);
    for (int64_t i = 0; i < v.frames; ++i) {
        // The pitch drops from 240 to 180 Hz. The oscillator advances by a new step each sample,
        // so the change of pitch causes no jump in phase.
        float hz = 180.0f + 60.0f * pitchEnv;
        pitchEnv *= pitchDecay;
        float value =
            body.Sine(v.Dt(hz)) * bodyEnv * 0.7f + high.Process(random.NextNoise()).high * noiseEnv * 0.8f;
        out.Add(i, value * v.event.velocity);
        bodyEnv *= bodyDecay;
        noiseEnv *= noiseDecay;
    }
}

void RenderHat(const Voice& v, Prng& random, bool open) {
    MonoWriter out = Writer(v);
    // Six detuned square waves give the metallic ring under the noise.
    constexpr float ratios[6] = {1.0f, 1.4836f, 1.8011f, 2.5474f, 2.6323f, 3.8971f};
    float phases[6] = {};
    const float base = 410.0f;
    Svf high;
    high.SetCutoff(6500.0f + 2500.0f * v.event.brightness, 0.9f, v.sampleRate);
    float env = 1.0f;
    // The decay time is all that separates an open hat from a closed one here; PatchTail gives the
    // open one more time to match.
    const float decay = Decay(open ? 0.2f : 0.032f, v.sampleRate);
    for (int64_t i = 0; i < v.frames; ++i) {
        float metal = 0.0f;
        for (int k = 0; k < 6; ++k) {
            phases[k] += base * ratios[k] / v.sampleRate;
            // One subtraction is enough because the fastest wave, 410 * 3.8971 or about 1598 Hz,
            // moves far less than a cycle per sample at audio rates.
            if (phases[k] >= 1.0f) phases[k] -= 1.0f;
            metal += phases[k] < 0.5f ? 1.0f : -1.0f;
        }
        // Six waves of +1 or -1 sum to at most 6, so the sixth brings the ring back to full scale
        // before it is mixed with the noise.
        float source = metal * (1.0f / 6.0f) * 0.6f + random.NextNoise() * 0.7f;
        float value = high.Process(source).high * env;
        out.Add(i, value * v.event.velocity);
        env *= decay;
    }
}

void RenderBass(const Voice& v) {
    MonoWriter out = Writer(v);
    const Adsr amp{0.003f, 0.15f, 0.75f, 0.03f};
    const float hz = MidiToHz(v.event.note);
    Oscillator saw, sub;
    Svf filter;
    float filterEnv = 1.0f;
    const float filterDecay = Decay(0.09f, v.sampleRate);
    const float base = 110.0f + 800.0f * v.event.brightness;
    // Velocity also widens the sweep, so harder notes start brighter. At brightness 0.5 and
    // velocity 1 the cutoff falls from 510 + 1600 = 2110 Hz towards 510 Hz.
    const float sweep = (500.0f + 2200.0f * v.event.brightness) * v.event.velocity;
    for (int64_t i = 0; i < v.frames; ++i) {
        // Frame 0 is a multiple of the block, so the filter has its cutoff before the first sample
        // goes through it.
        if (i % kControlBlock == 0) filter.SetCutoff(base + sweep * filterEnv, 1.3f, v.sampleRate);
        float level = amp.Level(v.Seconds(i), v.Gate());
        float tone = filter.Process(saw.Saw(v.Dt(hz))).low;
        // The sub sine, an octave below, bypasses the filter, so the low end stays steady while
        // the saw closes.
        float value = (tone * 0.8f + sub.Sine(v.Dt(hz * 0.5f)) * 0.55f) * level;
        out.Add(i, value * v.event.velocity);
        filterEnv *= filterDecay;
    }
}

void RenderPluck(const Voice& v) {
    MonoWriter out = Writer(v);
    const float hz = MidiToHz(v.event.note);
    Oscillator saw, square;
    Svf filter;
    float filterEnv = 1.0f, ampEnv = 1.0f;
    // The filter closes about twice as fast as the loudness falls, so the note turns mellow before
    // it fades.
    const float filterDecay = Decay(0.11f, v.sampleRate), ampDecay = Decay(0.24f, v.sampleRate);
    const float base = 250.0f + 500.0f * v.event.brightness;
    const float sweep = 300.0f + 4200.0f * v.event.brightness;
    for (int64_t i = 0; i < v.frames; ++i) {
        if (i % kControlBlock == 0) filter.SetCutoff(base + sweep * filterEnv, 1.7f, v.sampleRate);
        float t = v.Seconds(i);
        // Full level until the note ends, then a straight fade over 40 ms: 20 ms after the end it
        // is 0.5. PatchTail's 0.05 s leaves room for it.
        float gate = t < v.Gate() ? 1.0f : std::max(0.0f, 1.0f - (t - v.Gate()) / 0.04f);
        float attack = std::min(t / 0.002f, 1.0f);
        // The square is 0.3% sharp, so the two drift slowly against each other: at 440 Hz they
        // beat about 1.3 times a second.
        float source = saw.Saw(v.Dt(hz)) * 0.7f + square.Square(v.Dt(hz * 1.003f)) * 0.35f;
        float value = filter.Process(source).low * ampEnv * gate * attack;
        out.Add(i, value * v.event.velocity);
        filterEnv *= filterDecay;
        ampEnv *= ampDecay;
    }
}

void RenderLead(const Voice& v) {
    const Adsr amp{0.01f, 0.25f, 0.75f, 0.12f};
    const PanGains pan = EqualPowerPan(v.event.pan);
    Oscillator sawA, sawB, square;
    Svf filterA, filterB;
    // hz gets its real value at frame 0, in the first control block, before an oscillator reads
    // it.
    float filterEnv = 1.0f, hz = 0.0f;
    const float filterDecay = Decay(0.2f, v.sampleRate);
    const float base = 900.0f + 3200.0f * v.event.brightness;
    for (int64_t i = 0; i < v.frames; ++i) {
        float t = v.Seconds(i);
        if (i % kControlBlock == 0) {
            float cutoff = base + 2000.0f * filterEnv;
            filterA.SetCutoff(cutoff, 1.0f, v.sampleRate);
            filterB.SetCutoff(cutoff, 1.0f, v.sampleRate);
            // Vibrato fades in after a quarter second.
            float depth = 0.16f * std::clamp((t - 0.25f) / 0.3f, 0.0f, 1.0f);
            // Vibrato is added to the note number, so its depth is in semitones: up to 0.16 either
            // way at 5.5 Hz, reached 0.55 s into the note.
            hz = MidiToHz(v.event.note + depth * std::sin(kTwoPi * 5.5f * t));
        }
        float a = filterA.Process(sawA.Saw(v.Dt(hz * 0.9954f)) + square.Square(v.Dt(hz * 0.5f)) * 0.3f).low;
        float b = filterB.Process(sawB.Saw(v.Dt(hz * 1.0046f))).low;
        float level = amp.Level(t, v.Gate()) * v.event.velocity * 0.6f;
        // Each side takes 80% of its own saw and 20% of the other, which gives width without a
        // hard split. The 1.41 makes up for the 0.707 gain of a centred equal-power pan.
        v.left[i] += (a * 0.8f + b * 0.2f) * level * pan.left * 1.41f;
        v.right[i] += (a * 0.2f + b * 0.8f) * level * pan.right * 1.41f;
        filterEnv *= filterDecay;
    }
}

void RenderPad(const Voice& v) {
    const Adsr amp{0.35f, 0.5f, 0.8f, 0.6f};
    const float hz = MidiToHz(v.event.note);
    // Per side two detuned saws, the sides detuned against each other for width.
    constexpr float detune[4] = {0.9937f, 1.0029f, 0.9971f, 1.0063f};
    Oscillator saws[4];
    Svf filterL, filterR;
    const float base = 500.0f + 2600.0f * v.event.brightness;
    float dts[4];
    // The pitch is fixed for the whole note, so the four steps are computed once.
    for (int k = 0; k < 4; ++k) dts[k] = v.Dt(hz * detune[k]);
    for (int64_t i = 0; i < v.frames; ++i) {
        float t = v.Seconds(i);
        // The sweep takes 5 s per cycle, so updating at half the usual rate is enough.
        if (i % (kControlBlock * 2) == 0) {
            // A slow sweep that opens the chord while it sounds.
            float cutoff = base * (1.0f + 0.25f * std::sin(kTwoPi * 0.2f * t));
            filterL.SetCutoff(cutoff, 0.8f, v.sampleRate);
            filterR.SetCutoff(cutoff * 1.04f, 0.8f, v.sampleRate);
        }
        float l = saws[0].Saw(dts[0]) + saws[1].Saw(dts[1]);
        float r = saws[2].Saw(dts[2]) + saws[3].Saw(dts[3]);
        // The event's pan is not read here; the stereo image comes from the detuned sides alone.
        float level = amp.Level(t, v.Gate()) * v.event.velocity * 0.35f;
        v.left[i] += filterL.Process(l).low * level;
        v.right[i] += filterR.Process(r).low * level;
    }
}

void RenderBell(const Voice& v) {
    MonoWriter out = Writer(v);
    const float hz = MidiToHz(v.event.note);
    Oscillator carrier, modulator;
    float indexEnv = 1.0f, ampEnv = 1.0f;
    // The modulation fades faster than the loudness, so a bright strike settles into a nearly pure
    // tone.
    const float indexDecay = Decay(0.3f, v.sampleRate), ampDecay = Decay(1.0f, v.sampleRate);
    const float index = 1.2f + 1.6f * v.event.brightness;
    for (int64_t i = 0; i < v.frames; ++i) {
        float t = v.Seconds(i);
        float gate = t < v.Gate() ? 1.0f : std::max(0.0f, 1.0f - (t - v.Gate()) / 0.3f);
        float attack = std::min(t / 0.002f, 1.0f);
        float mod = modulator.Sine(v.Dt(hz * 2.0f)) * index * indexEnv;
        // The modulation is added to the phase only for this reading. The carrier's own phase then
        // advances evenly, so the pitch does not drift.
        float value = std::sin(kTwoPi * carrier.phase + mod) * ampEnv * gate * attack;
        carrier.Advance(v.Dt(hz));
        out.Add(i, value * v.event.velocity * 0.5f);
        indexEnv *= indexDecay;
        ampEnv *= ampDecay;
    }
}

void RenderRiser(const Voice& v, Prng& random) {
    Svf filterL, filterR;
    // The floor keeps the division for progress valid for a note of zero length.
    const float length = std::max(v.Gate(), 0.1f);
    for (int64_t i = 0; i < v.frames; ++i) {
        float t = v.Seconds(i);
        float progress = std::min(t / length, 1.0f);
        if (i % kControlBlock == 0) {
            // Equal times cover equal musical intervals: five octaves from 250 Hz to 8000 Hz, with
            // about 1414 Hz at the halfway point.
            float center = 250.0f * std::pow(32.0f, progress);
            filterL.SetCutoff(center, 2.2f, v.sampleRate);
            filterR.SetCutoff(center * 1.06f, 2.2f, v.sampleRate);
        }
        float release = t < length ? 1.0f : std::max(0.0f, 1.0f - (t - length) / 0.06f);
        float level = progress * progress * release * v.event.velocity * 1.5f;
        // Each side draws its own noise, which makes the sound wide. The draws share one
        // generator, so swapping their order changes the output for a given seed.
        v.left[i] += filterL.Process(random.NextNoise()).band * level;
        v.right[i] += filterR.Process(random.NextNoise()).band * level;
    }
}

void RenderImpact(const Voice& v, Prng& random) {
    Svf highL, highR;
    highL.SetCutoff(3500.0f, 0.7f, v.sampleRate);
    highR.SetCutoff(3700.0f, 0.7f, v.sampleRate);
    Oscillator boom;
    float boomEnv = 1.0f, crashEnv = 1.0f;
    const float boomDecay = Decay(0.8f, v.sampleRate), crashDecay = Decay(0.75f, v.sampleRate);
    for (int64_t i = 0; i < v.frames; ++i) {
        float t = v.Seconds(i);
        // The boom falls from 91 Hz to 36 Hz. It is the same on both sides, while the crash
        // differs, so the low end stays centred.
        float hz = 36.0f + 55.0f * std::exp(-t / 0.07f);
        float attack = std::min(t / 0.002f, 1.0f);
        float low = boom.Sine(v.Dt(hz)) * boomEnv * 0.8f * attack;
        float crash = crashEnv * 0.45f * attack;
        v.left[i] += (low + highL.Process(random.NextNoise()).high * crash) * v.event.velocity;
        v.right[i] += (low + highR.Process(random.NextNoise()).high * crash) * v.event.velocity;
        boomEnv *= boomDecay;
        crashEnv *= crashDecay;
    }
}

}  // namespace

// These are the patches whose renderers never read the note's gate: they ring out by their own
// decays whatever length the event has.
bool IsDrum(Patch patch) {
    switch (patch) {
        case Patch::Kick:
        case Patch::Clap:
        case Patch::Snare:
        case Patch::ClosedHat:
        case Patch::OpenHat:
        case Patch::Impact:
            return true;
        default:
            return false;
    }
}

// For the patches that follow the gate, this is slightly more than the release in the renderer,
// such as 0.65 s for the pad's 0.6 s. A shorter value would cut the fade off with a click.
double PatchTail(Patch patch) {
    switch (patch) {
        case Patch::Kick:
            return 0.45;
        case Patch::Clap:
            return 0.45;
        case Patch::Snare:
            return 0.35;
        case Patch::ClosedHat:
            return 0.12;
        case Patch::OpenHat:
            return 0.6;
        case Patch::Bass:
            return 0.04;
        case Patch::Pluck:
            return 0.05;
        case Patch::Lead:
            return 0.14;
        case Patch::Pad:
            return 0.65;
        case Patch::Bell:
            return 0.32;
        case Patch::Riser:
            return 0.07;
        case Patch::Impact:
            return 3.0;
    }
    return 0.0;
}

// `left` and `right` point at the note's own first sample, not the song's. The same event, seed,
// rate and frame count add the same samples again; only the patches that take `random` depend on
// the seed.
void RenderNote(const NoteEvent& event, int sampleRate, uint64_t seed, int64_t frames, float* left,
                float* right) {
    if (frames <= 0) return;
    Voice voice{event, static_cast<float>(sampleRate), frames, left, right};
    Prng random(seed);
    switch (event.patch) {
        case Patch::Kick:
            RenderKick(voice, random);
            break;
        case Patch::Clap:
            RenderClap(voice, random);
            break;
        case Patch::Snare:
            RenderSnare(voice, random);
            break;
        case Patch::ClosedHat:
            RenderHat(voice, random, false);
            break;
        case Patch::OpenHat:
            RenderHat(voice, random, true);
            break;
        case Patch::Bass:
            RenderBass(voice);
            break;
        case Patch::Pluck:
            RenderPluck(voice);
            break;
        case Patch::Lead:
            RenderLead(voice);
            break;
        case Patch::Pad:
            RenderPad(voice);
            break;
        case Patch::Bell:
            RenderBell(voice);
            break;
        case Patch::Riser:
            RenderRiser(voice, random);
            break;
        case Patch::Impact:
            RenderImpact(voice, random);
            break;
    }
}

}  // namespace vantorra::synth
