/*
 * Turns sound into plain numbers that tests can compare: levels, band-limited copies, crossing
 * counts, similarity and note start times. The measurements work on one channel of float samples,
 * except the peak, which reads both sides of a stereo buffer. A test usually gets that channel by
 * mixing or picking a side, may cut or filter it, and then measures it. The decoder supplies the
 * stereo buffer from an Ogg Vorbis file. No state is kept between calls.
 */
#include "audio_analysis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "synth/dsp.h"

namespace vantorra::synth::testing {

// Halving the sum keeps the level of a centred sound: 0.8 on both sides gives 0.8, while 0.8 and
// -0.8 cancel to 0. The right channel must be at least as long as the left.
std::vector<float> Mid(const StereoBuffer& buffer) {
    std::vector<float> mid(buffer.left.size());
    for (size_t i = 0; i < mid.size(); ++i) mid[i] = 0.5f * (buffer.left[i] + buffer.right[i]);
    return mid;
}

// Times are rounded to the nearest sample and clamped to the signal, so 1.5 s at 32000 Hz is index
// 48000 and a range past the end comes back empty. fromSeconds must not be greater than toSeconds,
// or the iterator pair would run backwards.
std::vector<float> Slice(const std::vector<float>& signal, double fromSeconds, double toSeconds,
                         int sampleRate) {
    const auto clampIndex = [&](double seconds) {
        return static_cast<size_t>(
            std::clamp<int64_t>(std::llround(seconds * sampleRate), 0, static_cast<int64_t>(signal.size())));
    };
    return {signal.begin() + static_cast<std::ptrdiff_t>(clampIndex(fromSeconds)),
            signal.begin() + static_cast<std::ptrdiff_t>(clampIndex(toSeconds))};
}

// Looks at each side separately, since a mix could hide a peak where the channels cancel.
float Peak(const StereoBuffer& buffer) {
    float peak = 0.0f;
    for (float v : buffer.left) peak = std::max(peak, std::fabs(v));
    for (float v : buffer.right) peak = std::max(peak, std::fabs(v));
    return peak;
}

double RmsDb(const std::vector<float>& signal) {
    if (signal.empty()) return -200.0;
    double sum = 0.0;
    for (float v : signal) sum += static_cast<double>(v) * v;
    const double mean = sum / static_cast<double>(signal.size());
    // Ten times the log of the mean square equals twenty times the log of its root. A constant 0.5
    // has a mean of 0.25, about -6 dB. The test for zero keeps log10 from returning minus
    // infinity.
    return mean > 0.0 ? 10.0 * std::log10(mean) : -200.0;
}

namespace {
std::vector<float> Filter(const std::vector<float>& signal, float hz, int sampleRate, bool low) {
    // The filter carries state from sample to sample, so each call uses its own and feeds the
    // signal in order.
    Svf filter;
    filter.SetCutoff(hz, 0.707f, static_cast<float>(sampleRate));
    std::vector<float> out(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        const Svf::Output y = filter.Process(signal[i]);
        out[i] = low ? y.low : y.high;
    }
    return out;
}
}  // namespace

std::vector<float> LowPass(const std::vector<float>& signal, float hz, int sampleRate) {
    return Filter(signal, hz, sampleRate, true);
}
std::vector<float> HighPass(const std::vector<float>& signal, float hz, int sampleRate) {
    return Filter(signal, hz, sampleRate, false);
}

int64_t ZeroCrossings(const std::vector<float>& signal) {
    int64_t count = 0;
    for (size_t i = 1; i < signal.size(); ++i) {
        // Zero counts as positive: -0.1, 0, 0.1 is one crossing and 0.1, 0, 0.2 is none. A sine
        // crosses twice per cycle, so one second at 440 Hz gives about 880.
        if ((signal[i - 1] < 0.0f) != (signal[i] < 0.0f)) ++count;
    }
    return count;
}

// Normalised similarity over the shorter length: 1 for the same shape, -1 for an inverted one,
// whatever their gains. The mean isn't removed, so a constant offset counts as likeness. A silent
// input gives 0 instead of a division by zero.
double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

std::vector<double> Onsets(const std::vector<float>& signal, int sampleRate, double minGapSeconds) {
    const size_t hop = static_cast<size_t>(sampleRate / 1000);  // 1 ms
    std::vector<double> energy;
    for (size_t at = 0; at + hop <= signal.size(); at += hop) {
        double sum = 0.0;
        for (size_t i = at; i < at + hop; ++i) sum += static_cast<double>(signal[i]) * signal[i];
        energy.push_back(sum / static_cast<double>(hop));
    }
    const double loudest = energy.empty() ? 0.0 : *std::max_element(energy.begin(), energy.end());
    std::vector<double> onsets;
    double last = -1e9;
    // Starts at 10 so that the comparison window exists, which means no onset is reported in the
    // first 10 ms.
    for (size_t h = 10; h < energy.size(); ++h) {
        // The window covers hops h-10 to h-4. Leaving out the three hops just before h keeps a
        // note's own gradual attack from raising the level it is compared with.
        const double before = *std::max_element(energy.begin() + static_cast<std::ptrdiff_t>(h - 10),
                                                energy.begin() + static_cast<std::ptrdiff_t>(h - 3));
        const double t = static_cast<double>(h * hop) / sampleRate;
        // The floor of 2% of the loudest hop matters after silence, where `before` is 0 and the
        // slightest noise would pass the ratio test. The gap then stops one attack from being
        // reported on several hops in a row.
        if (energy[h] > 8.0 * before && energy[h] > 0.02 * loudest && t - last >= minGapSeconds) {
            onsets.push_back(t);
            last = t;
        }
    }
    return onsets;
}

DecodedOgg DecodeOgg(const std::string& path, bool decodeSamples) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) throw std::runtime_error("not an Ogg Vorbis file: " + path);
    DecodedOgg decoded;
    const vorbis_info* info = ov_info(&file, -1);
    decoded.sampleRate = static_cast<int>(info->rate);
    decoded.channels = info->channels;
    decoded.totalFrames = ov_pcm_total(&file, -1);
    decoded.buffer.sampleRate = decoded.sampleRate;
    while (decodeSamples) {
        float** channels = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &channels, 4096, &section);
        if (got < 0) {
            // OggVorbis_File is a C struct without a destructor, so it must be cleared by hand
            // before the exception leaves.
            ov_clear(&file);
            throw std::runtime_error("corrupt Ogg Vorbis data in " + path);
        }
        if (got == 0) break;
        // The sample arrays belong to the decoder and are valid only until the next read, so they
        // are copied here. `got` counts samples per channel and is often less than 4096.
        decoded.buffer.left.insert(decoded.buffer.left.end(), channels[0], channels[0] + got);
        // A mono stream is copied to both sides; channels after the second are ignored.
        const float* right = channels[decoded.channels > 1 ? 1 : 0];
        decoded.buffer.right.insert(decoded.buffer.right.end(), right, right + got);
    }
    ov_clear(&file);
    return decoded;
}

}  // namespace vantorra::synth::testing
