#pragma once
// Writing rendered audio: 16-bit PCM WAV and Ogg Vorbis. Both write to a temporary file beside the
// target and rename it into place, so a reader never sees half a file. Both throw
// std::runtime_error when the file cannot be written.

#include <cstdint>
#include <string>
#include <vector>

#include "synth/song.h"

namespace vantorra::synth {

// The interleaved 16-bit samples a WAV file of the buffer holds (rounded, clamped to full scale).
std::vector<int16_t> ToPcm16(const StereoBuffer& buffer);

void WriteWav16(const std::string& path, const StereoBuffer& buffer);

// Variable bit rate at `quality` (-0.1 .. 1.0). The stream serial number is fixed, so equal input
// gives equal bytes.
void WriteOggVorbis(const std::string& path, const StereoBuffer& buffer, float quality);

}  // namespace vantorra::synth
