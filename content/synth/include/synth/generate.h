#pragma once
// The whole generated audio set: every music track as Ogg Vorbis, every sound effect as WAV, and
// audio_manifest.json describing them.

#include <cstdint>
#include <string>
#include <vector>

namespace vantorra::synth {

// A section of a piece of music: its kind (SectionKindName) and when it starts and ends, in
// seconds.
struct ClipSection {
    std::string kind;
    double start = 0.0, end = 0.0;
};

struct ClipRecord {
    std::string name;
    std::string file;  // file name inside the output folder
    std::string kind;  // "level-music", "menu-music" or "sound"
    int sampleRate = 0;
    int64_t frames = 0;
    double bpm = 0.0;  // music only
    bool loops = false;
    std::vector<ClipSection> sections;  // music only, in order

    double LengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

struct GenerateOptions {
    // 32 kHz keeps the whole set quick to make in every build; Vorbis at this quality cuts above
    // about 15 kHz anyway.
    int sampleRate = 32000;
    float vorbisQuality = 0.3f;
    unsigned threads = 0;  // 0: one per hardware thread
};

// The clips GenerateAudio writes, in manifest order, without rendering anything.
std::vector<ClipRecord> PlannedClips(const GenerateOptions& options);

// Renders and writes every clip into `outDir` (created when missing), then the manifest. Throws
// std::runtime_error when a file cannot be written.
std::vector<ClipRecord> GenerateAudio(const std::string& outDir, const GenerateOptions& options);

std::string ManifestJson(const std::vector<ClipRecord>& clips);

}  // namespace vantorra::synth
