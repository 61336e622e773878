/*
 * Turns a rendered stereo buffer into a WAV or Ogg Vorbis file. The WAV path builds the complete
 * file as bytes in memory and writes it in one call, while the Vorbis path feeds the encoder in
 * chunks and writes pages as they fill. Both go through AtomicFile, used in the order construct,
 * Write, Commit. An exception before Commit finishes leaves the target as it was and removes the
 * temporary file.
 */
#include "synth/audio_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace vantorra::synth {
namespace {

// Writes through a temporary file that replaces `path` once complete.
class AtomicFile {
   public:
    explicit AtomicFile(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp") {
        stream_.open(temp_, std::ios::binary | std::ios::trunc);
        if (!stream_) throw std::runtime_error("cannot write " + temp_);
    }
    // Closes first, since some platforms refuse to delete an open file. The error_code overload
    // keeps remove from throwing while another exception may be unwinding.
    ~AtomicFile() {
        if (!committed_) {
            stream_.close();
            std::error_code ignored;
            std::filesystem::remove(temp_, ignored);
        }
    }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void Write(const void* data, size_t size) {
        stream_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!stream_) throw std::runtime_error("cannot write " + temp_);
    }
    // Closing flushes buffered data, so a full disk may only show up here; it is checked before
    // the rename. The flag is set last, so a failed rename still gets the temporary file removed.
    void Commit() {
        stream_.close();
        if (!stream_) throw std::runtime_error("cannot write " + temp_);
        std::filesystem::rename(temp_, path_);
        committed_ = true;
    }

   private:
    // path_ must stay declared before temp_, which is initialised from it.
    std::string path_, temp_;
    std::ofstream stream_;
    bool committed_ = false;
};

// Low byte first whatever the host's byte order, as WAV requires: 0x1234 becomes 34 12.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

constexpr int kChannels = 2;

}  // namespace

// Full scale is symmetric: -1 gives -32767, and -32768 is never produced. 0.5 becomes 16383.5 and
// rounds away from zero to 16384. The right channel must be at least as long as the left, whose
// size drives the loop.
std::vector<int16_t> ToPcm16(const StereoBuffer& buffer) {
    std::vector<int16_t> pcm;
    pcm.reserve(static_cast<size_t>(buffer.Frames()) * kChannels);
    auto convert = [](float v) {
        return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    };
    for (size_t i = 0; i < buffer.left.size(); ++i) {
        pcm.push_back(convert(buffer.left[i]));
        pcm.push_back(convert(buffer.right[i]));
    }
    return pcm;
}

void WriteWav16(const std::string& path, const StereoBuffer& buffer) {
    const std::vector<int16_t> pcm = ToPcm16(buffer);
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8, plus the
    // samples.
    PutU32(bytes, 36 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1);  // PCM
    PutU16(bytes, kChannels);
    PutU32(bytes, static_cast<uint32_t>(buffer.sampleRate));
    // Bytes per second, for example 32000 * 2 channels * 2 bytes = 128000.
    PutU32(bytes, static_cast<uint32_t>(buffer.sampleRate) * kChannels * 2);
    PutU16(bytes, kChannels * 2);
    PutU16(bytes, 16);
    PutTag(bytes, "data");
    PutU32(bytes, dataBytes);
    for (int16_t sample : pcm) PutU16(bytes, static_cast<uint16_t>(sample));
    AtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

// Each guard directly follows the init it undoes, so every exit clears in reverse order: stream,
// block, dsp, comment and last the info that the encoder state refers to.
void WriteOggVorbis(const std::string& path, const StereoBuffer& buffer, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    std::unique_ptr<vorbis_info, void (*)(vorbis_info*)> infoGuard(&info, vorbis_info_clear);
    if (vorbis_encode_init_vbr(&info, kChannels, buffer.sampleRate, quality) != 0) {
        throw std::runtime_error("the Vorbis encoder rejects " + std::to_string(buffer.sampleRate) +
                                 " Hz at quality " + std::to_string(quality));
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    std::unique_ptr<vorbis_comment, void (*)(vorbis_comment*)> commentGuard(&comment, vorbis_comment_clear);
    vorbis_comment_add_tag(&comment, "ENCODER", "vantorra-synth");

    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    std::unique_ptr<vorbis_dsp_state, void (*)(vorbis_dsp_state*)> dspGuard(&dsp, vorbis_dsp_clear);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    std::unique_ptr<vorbis_block, int (*)(vorbis_block*)> blockGuard(&block, vorbis_block_clear);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x56414E54);  // fixed serial: reproducible files
    std::unique_ptr<ogg_stream_state, int (*)(ogg_stream_state*)> streamGuard(&stream, ogg_stream_clear);

    // Opened only once the encoder has accepted the settings, so a rejected rate or quality never
    // creates a temporary file.
    AtomicFile file(path);
    ogg_page page;
    auto writePage = [&] {
        file.Write(page.header, static_cast<size_t>(page.header_len));
        file.Write(page.body, static_cast<size_t>(page.body_len));
    };

    ogg_packet header, commentPacket, codebooks;
    // A Vorbis stream starts with these three packets in this order. The flush after them ends the
    // page, because audio has to begin on a fresh one.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    constexpr int64_t kChunk = 4096;
    const int64_t frames = buffer.Frames();
    // Moves everything the encoder has ready into the file: blocks to packets, packets to pages.
    // pageout only yields full pages, so a remainder waits in the stream for later calls or the
    // final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage();
            }
        }
    };
    for (int64_t at = 0; at < frames; at += kChunk) {
        const int count = static_cast<int>(std::min(kChunk, frames - at));
        float** channels = vorbis_analysis_buffer(&dsp, count);
        std::copy_n(buffer.left.begin() + at, count, channels[0]);
        std::copy_n(buffer.right.begin() + at, count, channels[1]);
        vorbis_analysis_wrote(&dsp, count);
        drain();
    }
    // Zero samples marks the end of input. The encoder then releases its last blocks, which the
    // drain and the flush below write out.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage();
    file.Commit();
}

}  // namespace vantorra::synth
