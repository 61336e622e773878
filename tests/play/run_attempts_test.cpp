// A level run's attempts and progress as stored: the real "CustomLevelScene" built from a level
// file, the player dying on real killers.

#include <gtest/gtest.h>

#include "content/tile_catalogue.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_scene_fixture.h"
#include "shell/pref_keys.h"

namespace run_test {
namespace {

using vantorra::LevelData;
namespace keys = vantorra::keys;
namespace tile = vantorra::content::tile_name;

// A straight lane up to the finish line at y 100 with a row of spikes across it at `killerY`.
LevelData KillerLevel(const std::string& name, int killerY) {
    LevelData level = MakeLevel(name, 100.0f);
    AddRow(level, "PlayerKillers", -3, 2, killerY, tile::kSpike);
    return level;
}

bool Dead(const vantorra::InGameManager& gm) { return gm.isGameOver; }

class RunAttempts : public RunScene {};

TEST_F(RunAttempts, DyingAtTheStartCountsAnAttemptAndStoresNoProgress) {
    const LevelData level = KillerLevel("Spiky", 0);
    WriteLevel(level);
    Play(level);
    ASSERT_GE(FramesUntil([&] { return Dead(*gm); }, 10), 0) << "the spikes at the start kill";
    EXPECT_FALSE(player->activeSelf());
    EXPECT_TRUE(Shown("OverPnl"));
    EXPECT_FALSE(Shown("PauseBtn"));
    EXPECT_EQ(StoredAttempts(), 1);
    EXPECT_EQ(InLevelCounter(), 1);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(gm->progressKey())) << "progress 0 beats nothing";
    // The key is the level's name and the length of its file.
    const std::string text = vantorra::WriteLevelJson(level);
    EXPECT_EQ(gm->attemptsKey(), "LvlAttemptsSpiky" + std::to_string(vantorra::LevelStore::TextLength(text)));
}

TEST_F(RunAttempts, TheBestProgressIsKept) {
    struct Case {
        float storedBefore;
        bool replaced;
    };
    for (const Case c : {Case{5.0f, true}, Case{50.0f, false}}) {
        SCOPED_TRACE(c.storedBefore);
        const LevelData level = KillerLevel("Best", 20);
        WriteLevel(level);
        Play(level);
        keys::Set(keys::LvlProgress, gm->progressKey(), c.storedBefore);
        ASSERT_GE(FramesUntil([&] { return Dead(*gm); }, 400), 0);
        // Killed at the spikes' lower edge, a fifth of the way to the finish line.
        EXPECT_NEAR(gm->currentProgress, 19.5f, 0.6f);
        EXPECT_FLOAT_EQ(StoredProgress(), c.replaced ? gm->currentProgress : c.storedBefore);
    }
}

TEST_F(RunAttempts, TwoKillersInOneContactCountOneAttempt) {
    const LevelData level = MakeLevel("Twice", 100.0f);
    WriteLevel(level);
    Play(level);
    // On the platform layer and tagged as a killer: two deaths from one contact in mode 1.
    Box("PlatformKiller", {0.0f, 3.0f, 0.0f}, {4.0f, 1.0f}, "Platforms", "PlayerKiller");
    ASSERT_GE(FramesUntil([&] { return Dead(*gm); }, 100), 0);
    Frames(5);
    EXPECT_EQ(StoredAttempts(), 1);
    EXPECT_EQ(InLevelCounter(), 1);
}

TEST_F(RunAttempts, ReplayAfterADeathCountsNoFurtherAttempt) {
    const LevelData level = KillerLevel("Again", 6);
    WriteLevel(level);
    Play(level);
    ASSERT_GE(FramesUntil([&] { return Dead(*gm); }, 200), 0);
    ASSERT_TRUE(Click("OverReplayBtn"));
    Frames(1);  // the scene reloads at the end of the frame
    Load(vantorra::content::kCustomLevelScene);
    EXPECT_EQ(StoredAttempts(), 1);
    EXPECT_EQ(InLevelCounter(), 1);
    EXPECT_EQ(Text("AttemptTxt"), "1") << "the counter shows the attempts of this visit";
    EXPECT_FALSE(gm->isGameOver);
    EXPECT_TRUE(player->activeSelf());
}

TEST_F(RunAttempts, LeavingARunThatDidNotEndCountsOneAttempt) {
    // Replay from the pause panel, and from the completion panel, each count the run once.
    const LevelData level = MakeLevel("Open", 3.0f);
    WriteLevel(level);
    Play(level);
    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);  // the panel is laid out in the next frame, when the player sees it
    ASSERT_TRUE(Click("PauseReplayBtn"));
    Frames(1);
    Load(vantorra::content::kCustomLevelScene);
    EXPECT_EQ(StoredAttempts(), 1);
    ASSERT_GE(FramesUntil([&] { return gm->isGameFinished; }, 200), 0);
    Frames(1);
    ASSERT_TRUE(Click("CompleteReplayBtn"));
    Frames(1);
    Load(vantorra::content::kCustomLevelScene);
    EXPECT_EQ(StoredAttempts(), 2);
    EXPECT_EQ(InLevelCounter(), 2);
}

TEST_F(RunAttempts, CompletionStores100AndCountsThePanelUpOver2Point5Seconds) {
    const LevelData level = MakeLevel("Done", 4.0f);
    WriteLevel(level);
    Play(level);
    ASSERT_GE(FramesUntil([&] { return gm->isGameFinished; }, 200), 0);
    Frames(1);
    EXPECT_TRUE(Shown("CompletePnl"));
    EXPECT_FLOAT_EQ(StoredProgress(), 100.0f);
    const double finishedAt = gm->startTimeForComplete;
    auto shownAt = [&](double seconds) {
        FramesUntil([&] { return engine::Time::time - finishedAt >= seconds - 1e-6; }, 1000);
        return Text("CompleteProgressTxt");
    };
    EXPECT_EQ(shownAt(1.0), "40%");
    EXPECT_EQ(shownAt(2.0), "80%");
    EXPECT_EQ(shownAt(2.5), "100%");
    EXPECT_EQ(shownAt(4.0), "100%");
    EXPECT_FLOAT_EQ(gm->GameCompleteProgressFillbar->fillAmount, 1.0f);
    // Stored again every frame while the panel is shown: a reset during it does not stick.
    keys::Set(keys::LvlProgress, gm->progressKey(), 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(StoredProgress(), 100.0f);
}

TEST_F(RunAttempts, TheGameOverPercentageCountsUpOver1Point5SecondsRoundingHalvesToEven) {
    struct Case {
        float y;  // where the player dies; the finish line is at 100
        const char* atSixTenths;
        const char* atEnd;
    };
    for (const Case c : {Case{37.5f, "15%", "38%"}, Case{12.5f, "5%", "12%"}, Case{62.5f, "25%", "62%"}}) {
        SCOPED_TRACE(c.y);
        const LevelData level = MakeLevel("Percent", 100.0f);
        WriteLevel(level);
        Play(level);
        PlacePlayer({0.0f, c.y, 0.0f});
        Kill();
        const double diedAt = gm->startTime;
        auto shownAt = [&](double seconds) {
            FramesUntil([&] { return engine::Time::time - diedAt >= seconds - 1e-6; }, 1000);
            return Text("OverProgressTxt");
        };
        EXPECT_EQ(shownAt(0.6), c.atSixTenths);
        EXPECT_EQ(shownAt(1.5), c.atEnd);
        EXPECT_EQ(shownAt(3.0), c.atEnd);
        EXPECT_FLOAT_EQ(gm->GameOverProgressFill->fillAmount, c.y / 100.0f);
    }
}

TEST(RunPercentText, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case c : {Case{57.5f, "58%"}, Case{56.5f, "56%"}, Case{0.5f, "0%"}, Case{1.5f, "2%"},
                         Case{99.4f, "99%"}, Case{-2.5f, "-2%"}, Case{100.0f, "100%"}})
        EXPECT_EQ(vantorra::InGameManager::PercentText(c.value), c.text) << c.value;
}

TEST_F(RunAttempts, EditingTheLevelFileStartsFreshKeys) {
    LevelData level = KillerLevel("Edited", 10);
    WriteLevel(level);
    Play(level);
    ASSERT_GE(FramesUntil([&] { return Dead(*gm); }, 300), 0);
    const std::string oldKey = gm->attemptsKey();
    ASSERT_EQ(StoredAttempts(), 1);
    ASSERT_GT(StoredProgress(), 0.0f);

    AddCell(level, "Background 1", 0, 30, tile::kDecoStar);  // the file grows
    WriteLevel(level);
    Play(level);
    EXPECT_NE(gm->attemptsKey(), oldKey);
    EXPECT_EQ(StoredAttempts(), 0);
    EXPECT_FLOAT_EQ(StoredProgress(), 0.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(oldKey), 1) << "the old file's counts stay under their keys";
}

TEST_F(RunAttempts, AnImportedLevelIsReadFromTheImportedFolder) {
    const LevelData level = KillerLevel("FromAfar", 8);
    const std::string text = WriteLevel(level, /*imported=*/true);
    Play(level, vantorra::content::kImportedLevelScene);
    EXPECT_TRUE(gm->isImportedTho);
    EXPECT_EQ(gm->progressKey(), vantorra::LevelStore::ProgressKey("FromAfar", text));
    ASSERT_GE(FramesUntil([&] { return Dead(*gm); }, 300), 0) << "the imported level's spikes are there";
    EXPECT_EQ(StoredAttempts(), 1);
}

}  // namespace
}  // namespace run_test
