#pragma once
// OGG Vorbis decoding from memory (libvorbisfile), sample-exact seeking.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio.h"

namespace engine::detail {

class OggReader {
   public:
    OggReader();
    ~OggReader();
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;

    // The bytes must outlive the reader.
    bool Open(const uint8_t* data, size_t size);
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    int64_t frames() const { return frames_; }

    bool Seek(int64_t frame);
    // Decodes up to `maxFrames` frames, appended interleaved to `out`; returns frames read
    // (0 at the end).
    int Read(std::vector<float>& out, int maxFrames);

    struct Impl;

   private:
    std::unique_ptr<Impl> impl_;
    int channels_ = 0;
    int rate_ = 0;
    int64_t frames_ = 0;
};

}  // namespace engine::detail

namespace engine {

// A streamed clip's decoded window.
struct AudioSystem::Decoder {
    detail::OggReader reader;
    std::vector<float> buffer;  // interleaved frames from `start`
    int64_t start = 0;
    int64_t next = 0;  // the reader's position
    int channels = 1;

    bool Open(const AudioClip& clip) {
        channels = clip.channels();
        return reader.Open(clip.compressed().data(), clip.compressed().size());
    }
    int64_t end() const { return start + static_cast<int64_t>(buffer.size()) / channels; }
    // Makes frames [from, to) available (as far as the stream goes).
    void Ensure(int64_t from, int64_t to) {
        if (from < start || from > end()) {
            reader.Seek(from);
            buffer.clear();
            start = next = from;
        } else if (from - start > 8192) {
            int64_t drop = from - start - 16;
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(drop * channels));
            start += drop;
        }
        while (end() < to) {
            int n = reader.Read(buffer, 4096);
            if (n <= 0) break;
            next += n;
        }
    }
    float At(int64_t frame, int channel) const {
        int64_t i = frame - start;
        if (i < 0 || i >= end() - start) return 0.0f;
        return buffer[static_cast<size_t>(i * channels + channel)];
    }
};

struct AudioSystem::Voice {
    AudioClipRef clip;
    State state = State::Stopped;
    double position = 0.0;  // clip frames
    float volume = 1.0f, pitch = 1.0f;
    bool loop = false, mute = false;
    std::unique_ptr<Decoder> decoder;
    // For the SDL backend's interpolation: the block mixed last.
    double mixStart = 0.0;
    double mixEnd = 0.0;
    std::chrono::steady_clock::time_point mixTime{};
    bool mixed = false;

    void Reset(double at) {
        position = at;
        mixed = false;
    }
};

}  // namespace engine
