// The audio set the build generated: the manifest, and every file it lists, as the game finds them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "audio_analysis.h"
#include "synth/generate.h"

namespace vantorra::synth {
namespace {

// Checks the generated audio on disk from two sides: the manifest against the clip list the
// generator plans, and each listed file against its manifest entry. Both of those tests read the
// manifest afresh through one helper, so they share no state and can run in any order. A last test
// needs no files and feeds one awkward clip name through the manifest writer and back through a
// JSON parser. File names are appended straight to this directory, so it has to end in a
// separator.
const std::string kDir = VANTORRA_GENERATED_AUDIO_DIR;

nlohmann::json ReadManifest() {
    std::ifstream in(kDir + "audio_manifest.json");
    if (!in) {
        ADD_FAILURE() << "no manifest in " << kDir;
        // The empty object lets callers carry on after the failure is recorded: asking it for
        // "clips" with an array default gives zero clips. Malformed JSON is different, as parse
        // throws.
        return nlohmann::json::object();
    }
    return nlohmann::json::parse(in);
}

TEST(GeneratedAudio, ManifestListsWhatTheGeneratorMakes) {
    const nlohmann::json manifest = ReadManifest();
    const std::vector<ClipRecord> planned = PlannedClips({});
    // Has to be an ASSERT, because the loop below indexes the manifest's clips by the planned
    // position.
    ASSERT_EQ(manifest.value("clips", nlohmann::json::array()).size(), planned.size());
    for (size_t i = 0; i < planned.size(); ++i) {
        const nlohmann::json& clip = manifest["clips"][i];
        SCOPED_TRACE(planned[i].name);
        EXPECT_EQ(clip.at("name"), planned[i].name);
        EXPECT_EQ(clip.at("file"), planned[i].file);
        EXPECT_EQ(clip.at("kind"), planned[i].kind);
        EXPECT_EQ(clip.at("frames"), planned[i].frames);
        // Exact equality on doubles holds only if the manifest text carries enough digits to read
        // back as the same value.
        EXPECT_EQ(clip.at("length").get<double>(), planned[i].LengthSeconds());
        if (planned[i].kind != "sound") {
            EXPECT_EQ(clip.at("bpm").get<double>(), planned[i].bpm);
            // The sections, as the arranger lays them out.
            const nlohmann::json& sections = clip.at("sections");
            ASSERT_EQ(sections.size(), planned[i].sections.size());
            for (size_t k = 0; k < sections.size(); ++k) {
                EXPECT_EQ(sections[k].at("kind"), planned[i].sections[k].kind);
                EXPECT_EQ(sections[k].at("start").get<double>(), planned[i].sections[k].start);
                EXPECT_EQ(sections[k].at("end").get<double>(), planned[i].sections[k].end);
            }
        } else {
            EXPECT_FALSE(clip.contains("sections"));
        }
    }
    // Literal figures, so a change that moves the plan and the manifest together still fails here.
    // They also fix the order: these seven tracks must be the first clips. Dawn's 600/7 has no
    // finite decimal form, which makes it the strictest case for the written digits.
    const struct {
        const char* name;
        double bpm, seconds;
    } music[] = {{"Pulse", 150, 140}, {"Depths", 60, 118},       {"Ascend", 100, 116}, {"Drift", 75, 108},
                 {"Neon", 120, 94},   {"Dawn", 600.0 / 7.0, 90}, {"MenuTheme", 96, 60}};
    for (size_t i = 0; i < std::size(music); ++i) {
        EXPECT_EQ(manifest["clips"][i].at("name"), music[i].name);
        EXPECT_EQ(manifest["clips"][i].at("bpm").get<double>(), music[i].bpm);
        EXPECT_EQ(manifest["clips"][i].at("length").get<double>(), music[i].seconds);
    }
}

TEST(GeneratedAudio, EveryFileHasTheListedLengthAndStaysInRange) {
    const nlohmann::json manifest = ReadManifest();
    for (const nlohmann::json& clip : manifest.value("clips", nlohmann::json::array())) {
        const std::string path = kDir + clip.at("file").get<std::string>();
        SCOPED_TRACE(path);
        ASSERT_TRUE(std::filesystem::exists(path));
        const int64_t frames = clip.at("frames");
        if (clip.at("kind") == "sound") {
            // Sounds are checked by size alone: 44 bytes plus 4 per frame, so 16000 frames make
            // 64044 bytes.
            EXPECT_EQ(std::filesystem::file_size(path), 44u + static_cast<uint64_t>(frames) * 4);
            continue;
        }
        // Decoded in full: exact length, and lossy coding has not pushed any sample past full scale.
        const testing::DecodedOgg decoded = testing::DecodeOgg(path, true);
        EXPECT_EQ(decoded.sampleRate, clip.at("sampleRate").get<int>());
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_EQ(decoded.totalFrames, frames);
        EXPECT_EQ(decoded.buffer.Frames(), frames);
        EXPECT_LE(testing::Peak(decoded.buffer), 1.0f);
        // Two identical channels correlate at 1, so a mono mix copied to both sides fails.
        EXPECT_LT(testing::Correlation(decoded.buffer.left, decoded.buffer.right), 0.999) << "not stereo";
    }
}

TEST(GeneratedAudio, ManifestTextIsValidJsonForAnyName) {
    ClipRecord odd;
    // A quote, a backslash and a tab may not stand raw inside a JSON string, so the parse succeeds
    // and gives the name back only if each is escaped.
    odd.name = "quote\" back\\ tab\t";
    odd.file = "odd.wav";
    odd.kind = "sound";
    odd.sampleRate = 32000;
    odd.frames = 16000;
    const nlohmann::json parsed = nlohmann::json::parse(ManifestJson({odd}));
    EXPECT_EQ(parsed["clips"][0]["name"], odd.name);
    // 16000 frames at 32000 a second is 0.5, which a double holds exactly.
    EXPECT_EQ(parsed["clips"][0]["length"].get<double>(), 0.5);
    EXPECT_FALSE(parsed["clips"][0].contains("bpm"));
}

}  // namespace
}  // namespace vantorra::synth
