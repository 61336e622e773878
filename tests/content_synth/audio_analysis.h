#pragma once
// Measurements the audio tests make on rendered and decoded sound.

#include <cstdint>
#include <string>
#include <vector>

#include "synth/song.h"

namespace vantorra::synth::testing {

std::vector<float> Mid(const StereoBuffer& buffer);
std::vector<float> Slice(const std::vector<float>& signal, double fromSeconds, double toSeconds,
                         int sampleRate);
float Peak(const StereoBuffer& buffer);
// Root mean square in dB relative to full scale (-200 for silence).
double RmsDb(const std::vector<float>& signal);
// The part of the signal in one band (a two-pole state-variable filter).
std::vector<float> LowPass(const std::vector<float>& signal, float hz, int sampleRate);
std::vector<float> HighPass(const std::vector<float>& signal, float hz, int sampleRate);
int64_t ZeroCrossings(const std::vector<float>& signal);
double Correlation(const std::vector<float>& a, const std::vector<float>& b);

// Times (seconds from the start of the signal) where the energy jumps by a large factor over the
// few milliseconds before: note onsets. At most one onset per `minGapSeconds`.
std::vector<double> Onsets(const std::vector<float>& signal, int sampleRate, double minGapSeconds = 0.05);

struct DecodedOgg {
    int sampleRate = 0;
    int channels = 0;
    int64_t totalFrames = 0;  // from the stream's granule positions
    StereoBuffer buffer;      // decoded samples (empty when only the header was read)
};
// Throws std::runtime_error when the file is not a readable Ogg Vorbis stream.
DecodedOgg DecodeOgg(const std::string& path, bool decodeSamples);

}  // namespace vantorra::synth::testing
