// WAV and Ogg Vorbis output: exact headers, exact lengths, reproducible bytes, faithful content.

#include "synth/audio_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_analysis.h"
#include "synth/compose.h"
#include "test_support/temp_dir.h"

namespace vantorra::synth {
namespace {

// A file that can't be opened gives an empty vector, so callers check the size before reading at
// fixed offsets.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Little-endian: bytes 00 7D 00 00 read as 0x7D00, which is 32000. The top byte is widened to
// unsigned first, because a value of 0x80 or more shifted by 24 doesn't fit in a signed int. The
// caller must make sure that four bytes exist at `at`.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string Tag(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// Three seconds of a drop: a realistic, busy signal.
StereoBuffer DropExcerpt(const std::string& name, int sampleRate) {
    const TrackDesign design = FindDesign(name);
    for (const SectionSpan& span : SectionTimes(design)) {
        if (span.kind == SectionKind::Drop) {
            const Song song = ComposeSong(design, sampleRate);
            // The whole song is composed, but only three seconds from the start of its first drop
            // are rendered: 96000 frames at 32000 Hz.
            return RenderSong(song, std::llround(span.start * sampleRate), 3 * sampleRate);
        }
    }
    // A design without a drop gives an empty buffer, which the caller's length check catches.
    return {};
}

TEST(WavFile, HoldsSixteenBitStereoPcmOfTheBuffer) {
    test_support::TempDir dir;
    StereoBuffer buffer;
    buffer.sampleRate = 32000;
    // 1.5 and -1.5 lie outside full scale to show that the writer clamps them instead of letting
    // them wrap around.
    buffer.left = {0.0f, 0.5f, -0.5f, 1.5f, -1.5f};
    buffer.right = {1.0f, -1.0f, 0.25f, 0.0f, 0.0001f};
    const std::string path = dir.File("clip.wav");
    WriteWav16(path, buffer);
    const auto bytes = ReadBytes(path);
    // A 44-byte header plus 5 frames of 4 bytes makes 64. It is an ASSERT because the reads below
    // index the bytes without bounds checks.
    ASSERT_EQ(bytes.size(), 44u + 5 * 4);
    EXPECT_EQ(Tag(bytes, 0), "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 64 - 8 = 56.
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Tag(bytes, 8), "WAVE");
    EXPECT_EQ(Tag(bytes, 12), "fmt ");
    EXPECT_EQ(U16(bytes, 20), 1);  // PCM
    EXPECT_EQ(U16(bytes, 22), 2);  // channels
    EXPECT_EQ(U32(bytes, 24), 32000u);
    EXPECT_EQ(U32(bytes, 28), 32000u * 4);
    EXPECT_EQ(U16(bytes, 32), 4);   // block align
    EXPECT_EQ(U16(bytes, 34), 16);  // bits
    EXPECT_EQ(Tag(bytes, 36), "data");
    EXPECT_EQ(U32(bytes, 40), 20u);
    // Left and right alternate. Samples are scaled by 32767 and rounded: 0.5 gives 16383.5 and so
    // 16384, 0.25 gives 8191.75 and so 8192, and 0.0001 gives 3.28 and so 3. The lowest value is
    // -32767, which keeps both directions symmetric.
    const int16_t expected[] = {0, 32767, 16384, -32767, -16384, 8192, 32767, 0, -32767, 3};
    for (size_t i = 0; i < std::size(expected); ++i) {
        // The cast restores the sign: 0x8001 becomes -32767.
        EXPECT_EQ(static_cast<int16_t>(U16(bytes, 44 + 2 * i)), expected[i]) << "sample " << i;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(OggFile, DecodesBackToTheSameLengthAndSound) {
    test_support::TempDir dir;
    const StereoBuffer original = DropExcerpt("Pulse", 32000);
    ASSERT_EQ(original.Frames(), 3 * 32000);
    const std::string path = dir.File("clip.ogg");
    WriteOggVorbis(path, original, 0.3f);

    const testing::DecodedOgg decoded = testing::DecodeOgg(path, true);
    EXPECT_EQ(decoded.sampleRate, 32000);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.totalFrames, original.Frames());
    // The line above checks the length the stream declares, this one the samples that really
    // decode. Vorbis works in blocks, so an exact match needs the padding of the last block to be
    // trimmed.
    EXPECT_EQ(decoded.buffer.Frames(), original.Frames());
    // Lossy, but the same music on the same sides: each channel matches its source best.
    EXPECT_GT(testing::Correlation(decoded.buffer.left, original.left), 0.95);
    EXPECT_GT(testing::Correlation(decoded.buffer.right, original.right), 0.95);
    // Correlation ignores gain, so the level needs its own check; lossy coding can push peaks
    // above those of the source.
    EXPECT_LE(testing::Peak(decoded.buffer), 1.0f);

    // Equal input, equal bytes.
    const std::string again = dir.File("again.ogg");
    // Ogg streams carry a serial number, so a writer that picked it at random would fail this
    // comparison even with identical audio.
    WriteOggVorbis(again, original, 0.3f);
    EXPECT_EQ(ReadBytes(path), ReadBytes(again));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(AudioFiles, AMissingFolderIsAnErrorAndLeavesNothing) {
    test_support::TempDir dir;
    StereoBuffer buffer;
    buffer.Resize(100);
    const std::string missing = dir.File("no/such/folder/clip");
    EXPECT_THROW(WriteWav16(missing + ".wav", buffer), std::runtime_error);
    EXPECT_THROW(WriteOggVorbis(missing + ".ogg", buffer, 0.3f), std::runtime_error);
    // Covers the parent folders as well as partial output: a writer that created `no/such/folder`
    // before failing would be caught here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace vantorra::synth
