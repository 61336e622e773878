// The sound effects: their lengths, levels, clean ends and characteristic shapes.

#include "synth/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_analysis.h"

namespace vantorra::synth {
namespace {

using testing::Mid;
using testing::RmsDb;
using testing::Slice;

constexpr int kRate = 32000;

TEST(SoundEffects, HaveTheirLengthsPeakLevelAndCleanEnds) {
    const struct {
        const char* name;
        double seconds;
    } effects[] = {{"PlayerDeath1", 0.7}, {"PlayerDeath2", 0.9}, {"Finishing", 2.0},  {"Click", 0.04},
                   {"Checkpoint", 0.3},   {"Teleport", 0.45},    {"ModeChange", 0.22}};
    ASSERT_EQ(SoundEffectNames().size(), std::size(effects));
    for (const auto& expected : effects) {
        SCOPED_TRACE(expected.name);
        const StereoBuffer sound = RenderSoundEffect(expected.name, kRate);
        EXPECT_EQ(sound.Frames(), std::llround(expected.seconds * kRate));
        EXPECT_NEAR(testing::Peak(sound), 0.891f, 1e-3f);
        // No click at either end: it starts from silence and has died away by its last 2 ms.
        EXPECT_LT(std::fabs(sound.left.front()) + std::fabs(sound.right.front()), 0.05f);
        const auto mid = Mid(sound);
        EXPECT_LT(RmsDb(Slice(mid, expected.seconds - 0.002, expected.seconds, kRate)), RmsDb(mid) - 12.0);
        // Reproducible.
        const StereoBuffer again = RenderSoundEffect(expected.name, kRate);
        EXPECT_EQ(std::memcmp(sound.left.data(), again.left.data(), sound.left.size() * sizeof(float)), 0);
    }
    EXPECT_THROW(RenderSoundEffect("Nope", kRate), std::out_of_range);
}

TEST(SoundEffects, SoundLikeWhatTheyMark) {
    // The glitch death falls in pitch: many more zero crossings at its start than at its end.
    const auto glitch = Mid(RenderSoundEffect("PlayerDeath2", kRate));
    EXPECT_GT(testing::ZeroCrossings(Slice(glitch, 0.0, 0.15, kRate)),
              3 * testing::ZeroCrossings(Slice(glitch, 0.6, 0.75, kRate)));
    // The impact death is front-loaded and heavy in the lows.
    const auto impact = Mid(RenderSoundEffect("PlayerDeath1", kRate));
    EXPECT_GT(RmsDb(Slice(impact, 0.0, 0.2, kRate)), RmsDb(Slice(impact, 0.4, 0.6, kRate)) + 15.0);
    EXPECT_GT(RmsDb(testing::LowPass(impact, 200.0f, kRate)), RmsDb(impact) - 6.0);
    // The teleport rises: more top end in its second half.
    const auto teleport = Mid(RenderSoundEffect("Teleport", kRate));
    EXPECT_GT(testing::ZeroCrossings(Slice(teleport, 0.25, 0.4, kRate)),
              2 * testing::ZeroCrossings(Slice(teleport, 0.02, 0.17, kRate)));
    // The finishing chord is bright and keeps ringing into its second second.
    const auto finishing = Mid(RenderSoundEffect("Finishing", kRate));
    EXPECT_GT(RmsDb(testing::HighPass(finishing, 1000.0f, kRate)), RmsDb(finishing) - 10.0);
    EXPECT_GT(RmsDb(Slice(finishing, 1.0, 1.5, kRate)), RmsDb(finishing) - 15.0);
}

}  // namespace
}  // namespace vantorra::synth
