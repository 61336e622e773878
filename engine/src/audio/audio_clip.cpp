// Clips: WAV parsing, OGG Vorbis probing, and the WAV writer.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_internal.h"
#include "engine/audio.h"
#include "engine/log.h"

namespace engine {

namespace {

// Builds the value byte by byte, so it reads little-endian on any host and needs no alignment: 10
// 00 00 00 gives 16. The caller must know that four bytes are there.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the whole chunk list before decoding, so "fmt " and "data" may come in either order. On
// success out holds interleaved floats in whole frames; on failure error holds the reason.
bool ParseWav(const std::vector<uint8_t>& b, std::vector<float>& out, int& channels, int& rate,
              std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    int format = 0, bits = 0;
    channels = 0;
    rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = U32(chunk + 4);
        size_t body = pos + 8;
        // A declared size can run past the end of the file; clamping it to the bytes present keeps
        // reads in bounds and lets a truncated data chunk still load.
        size_t avail = std::min(size, b.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && avail >= 16) {
            format = U16(b.data() + body);
            channels = U16(b.data() + body + 2);
            rate = static_cast<int>(U32(b.data() + body + 4));
            bits = U16(b.data() + body + 14);
            // The code sits in bytes 24 and 25, hence the 26-byte minimum; a shorter chunk keeps
            // 0xFFFE and is rejected below.
            if (format == 0xFFFE && avail >= 26)
                format = U16(b.data() + body + 24);  // extensible: sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            dataSize = avail;
        }
        // Chunks are padded to an even length that the size field leaves out: a 5-byte body moves
        // pos on by 8 + 6.
        pos = body + size + (size & 1);
    }
    if (!data || channels <= 0 || rate <= 0) {
        error = "missing fmt or data chunk";
        return false;
    }
    const size_t bytes = static_cast<size_t>(bits / 8);
    if ((format != 1 && format != 3) || bytes == 0 || (format == 3 && bits != 32)) {
        error = "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bits";
        return false;
    }
    size_t count = dataSize / bytes;
    // Drops a partial last frame: 10 bytes of 16-bit stereo are 5 samples, cut to 4.
    count -= count % static_cast<size_t>(channels);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytes;
        float v = 0.0f;
        if (format == 3) {
            std::memcpy(&v, s, 4);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 255 becomes
            // 0.9921875.
            v = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<int16_t>(U16(s))) / 32768.0f;
        } else if (bits == 24) {
            // The bytes fill the top of the word so that the shift back down extends the sign: FF
            // FF FF becomes 0xFFFFFF00, then -1.
            int32_t x =
                static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                                     static_cast<uint32_t>(s[2]) << 24) >>
                8;
            v = static_cast<float>(x) / 8388608.0f;
        } else if (bits == 32) {
            v = static_cast<float>(static_cast<int32_t>(U32(s))) / 2147483648.0f;
        }
        out[i] = v;
    }
    return true;
}

std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    // Values below 1 become 1, so dividing by the channel count or the rate never meets a zero.
    clip->channels_ = std::max(channels, 1);
    clip->frequency_ = std::max(frequency, 1);
    clip->frames_ = static_cast<int64_t>(interleaved.size()) / clip->channels_;
    clip->pcm_ = std::move(interleaved);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromMemory(std::string name, std::vector<uint8_t> bytes) {
    // The leading bytes decide the format, not the file name; whatever lacks "OggS" goes to the
    // WAV parser.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        // This reader only probes the stream for its layout and length. The clip keeps the
        // compressed bytes, and voices decode them during playback.
        detail::OggReader reader;
        if (!reader.Open(bytes.data(), bytes.size())) {
            Log::Error("AudioClip '" + name + "': not a readable OGG Vorbis stream");
            return nullptr;
        }
        auto clip = std::shared_ptr<AudioClip>(new AudioClip());
        clip->name_ = std::move(name);
        clip->channels_ = reader.channels();
        clip->frequency_ = reader.rate();
        clip->frames_ = reader.frames();
        clip->ogg_ = std::move(bytes);
        return clip;
    }
    std::vector<float> pcm;
    int channels = 0, rate = 0;
    std::string error;
    if (!ParseWav(bytes, pcm, channels, rate, error)) {
        Log::Error("AudioClip '" + name + "': " + error);
        return nullptr;
    }
    return FromSamples(std::move(name), std::move(pcm), channels, rate);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("AudioClip: cannot open " + path);
        return nullptr;
    }
    // The extra parentheses stop the line from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromMemory(name.empty() ? StemOf(path) : std::move(name), std::move(bytes));
}

// ---------------------------------------------------------------- writers

bool WriteWav(const std::string& path, const std::vector<float>& pcm, int channels, int frequency) {
    std::ofstream out(path, std::ios::binary);
    if (!out || channels <= 0 || frequency <= 0) {
        Log::Error("WriteWav: cannot write " + path);
        return false;
    }
    auto put32 = [&](uint32_t v) {
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        out.write(reinterpret_cast<const char*>(b), 4);
    };
    auto put16 = [&](uint16_t v) {
        uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        out.write(reinterpret_cast<const char*>(b), 2);
    };
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36.
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(frequency));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(static_cast<uint32_t>(frequency * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    // Clamping comes before the scaling so that loud samples saturate instead of wrapping. 1.0 is
    // stored as 32767, which ParseWav reads back as 32767/32768.
    for (float v : pcm)
        put16(
            static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    if (!out) {
        Log::Error("WriteWav: writing " + path + " failed");
        return false;
    }
    return true;
}

}  // namespace engine
