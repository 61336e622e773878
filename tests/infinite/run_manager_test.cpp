// The infinite run manager in the real scene: the waiting state, the score, the speed-up, pause,
// game over and the high score, replay, the ad pacing gate of the start button, the switches.

#include <gtest/gtest.h>

#include <vector>

#include "content/infinite_scene.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/palette.h"
#include "infinite/player_con.h"
#include "infinite_scene_fixture.h"
#include "shell/pref_keys.h"

namespace infinite_test {
namespace {

namespace ui = vantorra::content::infinity_ui;
namespace keys = vantorra::keys;
using engine::Time;

using RunManager = InfiniteScene;

// The waiting state is a time scale of 0, which holds the runner and the score still while frames
// go on. The start press has to undo each part of it: the scale, the panels, the hidden score
// label and the block on the spawner.
TEST_F(RunManager, BeforeTheStartNothingMovesAndTheScoreStaysZero) {
    Load();
    const engine::Vector3 at = RunnerPosition();
    EXPECT_EQ(at, engine::Vector3(0.0f, 0.0f, 0.0f)) << "not even the scene's first frame moved it";
    Seconds(3.0);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_EQ(RunnerPosition(), at);
    EXPECT_EQ(gm->score, 0.0f);
    // For a hidden label the helper returns this placeholder instead of a text, so the comparison
    // shows that the label is hidden, not that it reads 0.
    EXPECT_EQ(Text(ui::kScoreTxt), "<no text ScoreTxt>") << "the score label is hidden while waiting";
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));
    EXPECT_TRUE(Shown(ui::kHighScoreText));
    EXPECT_FALSE(Shown(ui::kPauseBtn));
    EXPECT_TRUE(spawner->spwndObjList.empty()) << "the spawner is blocked until the start";

    ASSERT_TRUE(Click(ui::kStartBtn));
    Seconds(1.0);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_GT(RunnerPosition().y, at.y + 4.0f);
    // The tolerance of 3 points equals 0.03 s of running, room for the frames around the press.
    EXPECT_NEAR(gm->score, 100.0f, 3.0f) << "100 points a second at speed 1";
    EXPECT_FALSE(Shown(ui::kMainMenuPnl));
    EXPECT_TRUE(Shown(ui::kPauseBtn));
    EXPECT_TRUE(Shown(ui::kScoreTxt));
    EXPECT_FALSE(spawner->spwndObjList.empty()) << "the first pattern came at once";
}

// A tie goes to the even neighbour: 12.5 lies between 12 and 13 and shows 12, 13.5 shows 14. Plain
// rounding up would turn 12.5 into 13 and 0.5 into 1. The values next to a tie, 12.49 and 12.51,
// go to the nearest whole number as usual.
TEST(ScoreText, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float value;
        const char* shown;
    };
    for (const Case& c : {Case{12.5f, "12"},
                          {13.5f, "14"},
                          {0.5f, "0"},
                          {1.5f, "2"},
                          {12.49f, "12"},
                          {12.51f, "13"},
                          {0.0f, "0"},
                          {99999.5f, "100000"}})
        EXPECT_EQ(vantorra::RoundedScoreText(c.value), c.shown) << c.value;
}

TEST_F(RunManager, TheLabelsShowTheRoundedScores) {
    LoadAndStart();
    gm->pauseGameBtn();  // the score stays where it is set
    // Both values are ties, one going down and one going up, so a label that formats its number in
    // some other way than RoundedScoreText shows 13 here or a fraction.
    gm->score = 12.5f;
    gm->highScore = 13.5f;
    Frames(1);
    EXPECT_EQ(Text(ui::kScoreTxt), "12");
    EXPECT_EQ(gm->highScoreTxt->text, "14");
}

// Samples the time scale after each frame and notes when it changed. Ten steps of 15 s end at 150
// s of running time, so the loop's 220 s leave 70 s in which an eleventh step would show up.
TEST_F(RunManager, TheSpeedRisesByATenthEveryFifteenSecondsToItsTopAndStays) {
    LoadAndStart();
    MakeRunnerUntouchable();
    // Every change of the speed, with the running time since the previous one.
    struct Step {
        double after;
        float speed;
    };
    std::vector<Step> steps;
    float last = Time::timeScale;
    const double start = Time::time;
    double previous = start;
    while (Time::time - start < 220.0) {
        Frames(1);
        // An exact comparison is enough, because the scale keeps the same bits until a new value
        // is assigned to it.
        if (Time::timeScale == last) continue;
        steps.push_back({Time::time - previous, Time::timeScale});
        previous = Time::time;
        last = Time::timeScale;
    }
    ASSERT_EQ(steps.size(), 10u) << "ten steps, then the speed stays";
    // Single-precision sums: 1.1, 1.2, ..., 1.9000002 and, from there (still at most 2), 2.0000002.
    float expected = 1.0f;
    // The expected speed is summed in the same order and precision as the game does it, since the
    // checks are exact. Computing 1 + 10 * 0.1f in one go gives 2.0, not the 2.0000002 that ten
    // additions reach.
    for (const Step& step : steps) {
        expected += 0.1f;
        EXPECT_EQ(step.speed, expected);
        EXPECT_NEAR(step.after, 15.0, 0.05) << "at speed " << step.speed;
    }
    EXPECT_EQ(expected, 2.0000002f);
    EXPECT_EQ(gm->initialSpeed, 2.0000002f);
}

TEST_F(RunManager, PausingStopsTheRunAtTheTopSpeed) {
    LoadAndStart();
    MakeRunnerUntouchable();
    // The tenth and last step falls at 150 s, so one second more is sure to be at the top speed.
    RunningSeconds(151.0);
    ASSERT_EQ(Time::timeScale, 2.0000002f);
    ASSERT_TRUE(Click(ui::kPauseBtn));
    Frames(1);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_TRUE(Shown(ui::kPausedPnl));
    const float score = gm->score;
    const engine::Vector3 at = RunnerPosition();
    // Longer than the 15 s between two steps: a speed-up that kept counting during the pause would
    // fire in this time and set the scale above 0.
    Seconds(20.0);
    EXPECT_EQ(Time::timeScale, 0.0f) << "the speed-up does not resume a paused run";
    EXPECT_EQ(gm->score, score);
    EXPECT_EQ(RunnerPosition(), at);
    ASSERT_TRUE(Click(ui::kResumeBtn));
    Frames(1);
    // Resuming has to bring back the speed reached before the pause; going back to 1 would undo
    // the ten steps.
    EXPECT_EQ(Time::timeScale, 2.0000002f);
    EXPECT_FALSE(Shown(ui::kPausedPnl));
    EXPECT_GT(gm->score, score);
}

// The comparison is strict: with 500 stored, a score of 500 is not written again, 499 is not
// either, and 500.5 is.
TEST_F(RunManager, AGameOverStoresOnlyAScoreAboveTheHighScore) {
    struct Case {
        float score;
        bool stored;
    };
    for (const Case& c : {Case{500.0f, false}, {499.0f, false}, {500.5f, true}}) {
        keys::Set(keys::highScore, 500.0f);
        // Saving clears the unsaved state left by the line above, so a pending change found after
        // the game over was written later, by the run itself.
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        LoadAndStart();
        // No frame runs between setting the score and ending the run. One frame would add points
        // and push the tie at 500 above the high score.
        gm->score = c.score;
        gm->gameOver();
        EXPECT_EQ(engine::PlayerPrefs::HasUnsavedChanges(), c.stored) << c.score;
        EXPECT_EQ(keys::Get(keys::highScore), c.stored ? c.score : 500.0f) << c.score;
        EXPECT_TRUE(Shown(ui::kOverPnl));
        EXPECT_FALSE(Shown(ui::kPauseBtn));
        EXPECT_FALSE(gm->isNotPaused);
    }
}

TEST_F(RunManager, ADeathEndsTheRunButTimeKeepsItsScale) {
    LoadAndStart();
    // A killer right in the runner's way.
    const engine::Vector3 at = RunnerPosition();
    // The killer needs both the tag and the layer of a real one, as it is built by hand and not
    // cloned from a template. It sits 3 units ahead, which the runner covers in well under a
    // second.
    engine::GameObject* killer = world.CreateGameObject("TestKiller");
    killer->tag = "PlayerKiller";
    killer->layer = engine::LayerMask::NameToLayer("PlayerKillers");
    killer->transform()->SetPosition({at.x, at.y + 3.0f, 0.0f});
    killer->AddComponent<engine::BoxCollider2D>()->SetSize({2.0f, 0.5f});
    // FramesUntil gives a negative number when the limit passes without the condition coming true,
    // hence the check against 0.
    ASSERT_GE(FramesUntil([&] { return !runner->activeSelf(); }, 120), 0);
    EXPECT_TRUE(Shown(ui::kOverPnl));
    // The clock keeps running after a death, so the score checked below has to stop because the
    // run is over and not because time stands still.
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_GT(keys::Get(keys::highScore), 0.0f) << "the first run's score is the best";
    const float score = gm->score;
    Seconds(1.0);
    EXPECT_EQ(gm->score, score) << "the score freezes";
}

// Brings the scene into a state far from its defaults, with several patterns, mode 2 on both sides
// and a switch pending, then replays and checks that nothing of it is left.
TEST_F(RunManager, AReplayDestroysEverythingSpawnedAndResetsTheModes) {
    LoadAndStart();
    MakeRunnerUntouchable();
    const engine::Vector3 start = RunnerPosition();
    RunningSeconds(40.0);
    ASSERT_GE(FramesUntil([&] { return spawner->isInBound; }, 600), 0) << "a pattern in the spawner's area";
    // A copy of the list, taken before the replay changes it. Its references turn false once their
    // objects are destroyed, which is how the loop below recognises them as gone.
    std::vector<engine::Ref<engine::GameObject>> spawned = spawner->spwndObjList;
    ASSERT_GE(spawned.size(), 3u);
    modes->gameMode = modes->controlMode = 2;
    modes->changeMode = true;
    gm->gameOver();
    pc->Die();
    Frames(1);
    ASSERT_TRUE(Click(ui::kReplayBtn));
    Frames(1);
    for (const auto& ref : spawned) EXPECT_FALSE(ref) << "a pattern of the last run is left";
    EXPECT_EQ(modes->gameMode, 1);
    EXPECT_EQ(modes->controlMode, 1);
    // The timer is drawn anew between 7 and 30 s; the 0.1 allows for the frame that has already
    // counted it down.
    EXPECT_GE(modes->modeChangeTimer, 7.0f - 0.1f);
    EXPECT_LE(modes->modeChangeTimer, 30.0f);
    EXPECT_TRUE(runner->activeSelf());
    EXPECT_NEAR(RunnerPosition().y, start.y, 0.5f);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_TRUE(gm->isNotPaused);
    EXPECT_LT(gm->score, 10.0f);
    EXPECT_FALSE(Shown(ui::kOverPnl));
    EXPECT_EQ(spawner->spwndObjList.size(), 1u) << "one new pattern at the spawner";
    // The old patterns' triggers leaving the area (they were destroyed) do not free it while the
    // new one is in it.
    Frames(30);
    EXPECT_EQ(spawner->spwndObjList.size(), 1u) << "no second pattern on top of the first";
}

// The start button passes the same ad pacing gate as the level run's replay.
TEST_F(RunManager, TheStartButtonWorksWhileNoBuiltInLevelWasPlayed) {
    // The countdown is used up, which alone would make this an ad moment, but with HasPlayed at 0
    // the gate lets the press through.
    keys::Set(keys::IadCount, 0);
    keys::Set(keys::HasPlayed, 0);
    Load();
    ASSERT_TRUE(Click(ui::kStartBtn));
    Frames(1);
    EXPECT_TRUE(gm->isNotPaused);
    EXPECT_EQ(Time::timeScale, 1.0f);
}

// With the countdown at 0 and HasPlayed at 1, the gate takes the first press for itself: it sets
// the countdown to 5 and starts nothing. The second press finds 5 instead of 0 and goes through.
TEST_F(RunManager, AtAnAdMomentTheFirstPressOnlyRefillsTheCountdown) {
    keys::Set(keys::IadCount, 0);
    keys::Set(keys::HasPlayed, 1);
    Load();
    ASSERT_TRUE(Click(ui::kStartBtn));
    Frames(1);
    EXPECT_FALSE(gm->isNotPaused);
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));
    EXPECT_EQ(keys::Get(keys::IadCount), 5);
    ASSERT_TRUE(Click(ui::kStartBtn));
    Frames(1);
    EXPECT_TRUE(gm->isNotPaused);
}

TEST_F(RunManager, AReplayAtAnAdMomentLeavesTheGameOverAsItIs) {
    LoadAndStart();
    gm->gameOver();
    pc->Die();
    Frames(1);
    // Set only now, after the run has begun, because the start button passes the same gate and
    // would use up the ad moment before the replay press.
    keys::Set(keys::HasPlayed, 1);
    keys::Set(keys::IadCount, 0);
    ASSERT_TRUE(Click(ui::kReplayBtn));
    Frames(1);
    // The press that was used up must not do half a replay: the runner stays inactive and the
    // panel stays up until the second press.
    EXPECT_FALSE(runner->activeSelf());
    EXPECT_TRUE(Shown(ui::kOverPnl));
    EXPECT_FALSE(gm->isNotPaused);
    ASSERT_TRUE(Click(ui::kReplayBtn));
    Frames(1);
    EXPECT_TRUE(runner->activeSelf());
    EXPECT_TRUE(gm->isNotPaused);
}

TEST_F(RunManager, BackToTheStartPanelReloadsTheScene) {
    LoadAndStart();
    Seconds(2.0);
    ASSERT_TRUE(Click(ui::kPauseBtn));
    Frames(1);
    ASSERT_TRUE(Click(ui::kRestartBtn));
    Frames(2);
    // A fatal assertion inside a helper ends just that helper. The macro passes the failure on, so
    // the test does not go on with a scene that failed to load.
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));
    EXPECT_EQ(Time::timeScale, 0.0f);
}

TEST_F(RunManager, TheMenuButtonGoesToTheMainMenu) {
    // The flag is static and outlives a single test, so it is cleared first; otherwise the check
    // below could see a request made earlier.
    engine::Application::quitRequested = false;
    Load();
    ASSERT_TRUE(Click(ui::kStartMenuBtn));
    EXPECT_FALSE(engine::Application::quitRequested);
    // The start panel holds the time scale at 0, and the scale is global. It has to be back at 1
    // when the scene is left, or the main menu would stand still.
    EXPECT_EQ(Time::timeScale, 1.0f);
    Frames(1);
    EXPECT_EQ(world.activeScene(), "MainMenu");
}

// The stored values count the other way round from what one may expect: 1 means switched off and 0
// means on. One press on each button therefore leaves a 1 and hides or silences what belongs to
// it.
TEST_F(RunManager, TheSwitchesStoreTheirValuesAndShowTheirState) {
    Load();
    engine::AudioSource* music = gm->MainMusic.get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    ASSERT_TRUE(Click(ui::kMusicBtn));
    ASSERT_TRUE(Click(ui::kGraphicsBtn));
    ASSERT_TRUE(Click(ui::kLightsBtn));
    Frames(1);
    EXPECT_EQ(keys::Get(keys::musicMem), 1);
    EXPECT_EQ(keys::Get(keys::graphMem), 1);
    EXPECT_EQ(keys::Get(keys::lightsMem), 1);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(Shown("Global Volume"));
    EXPECT_FALSE(Shown("PlayerSpotLight"));
    EXPECT_TRUE(Shown("MusicBtnOffImg"));
    EXPECT_FALSE(Shown("MusicBtnOnImg"));
    EXPECT_TRUE(Shown("GraphicsBtnOffImg"));
    EXPECT_TRUE(Shown("LightsBtnOffImg"));

    // A new visit keeps them off.
    ASSERT_NO_FATAL_FAILURE(Load());
    // Read through gm again, as the pointer taken at the top belongs to the scene of the first
    // visit.
    EXPECT_FALSE(gm->MainMusic->isPlaying());
    EXPECT_FALSE(Shown("Global Volume"));
    EXPECT_FALSE(Shown("PlayerSpotLight"));
    ASSERT_TRUE(Click(ui::kMusicBtn));
    Frames(1);
    EXPECT_EQ(keys::Get(keys::musicMem), 0);
    EXPECT_TRUE(gm->MainMusic->isPlaying());
}

// Palettes are numbered from 1 in randomColor but stored from 0, so palette 3 is entry 2 of the
// table. Within a palette, text 0 colours the ground, text 2 the obstacles and text 4 the runner.
TEST_F(RunManager, ThePaletteColoursTheScene) {
    LoadAndStart();
    RunningSeconds(3.0);
    for (int palette = 1; palette <= 4; ++palette) {
        // Assigning the number is enough: the colours are applied during the following frame,
        // without a call of ChangeCol.
        gm->randomColor = palette;
        Frames(1);
        const auto& texts = vantorra::InfinitePalettes()[static_cast<size_t>(palette - 1)];
        const engine::Color ground = *vantorra::ParseHtmlColor("#" + texts[0]);
        const engine::Color player = *vantorra::ParseHtmlColor("#" + texts[4]);
        const engine::Color obstacle = *vantorra::ParseHtmlColor("#" + texts[2]);
        EXPECT_EQ(gm->ground->GetComponent<engine::SpriteRenderer>()->color, ground) << palette;
        EXPECT_EQ(runner->GetComponent<engine::SpriteRenderer>()->color, player) << palette;
        ASSERT_FALSE(spawner->obstacleSpawnedList.empty());
        // The list can hold references to killers that are already destroyed, so each is tested
        // before use. The assertion above keeps the loop from passing on an empty list.
        for (const auto& killer : spawner->obstacleSpawnedList)
            if (killer) {
                EXPECT_EQ(killer->GetComponent<engine::SpriteRenderer>()->color, obstacle) << palette;
            }
    }
}

// A draw equal to the previous palette is drawn once more, and that second result stands. With
// four palettes a repeat has the chance 1/4 * 1/4 = 1/16, about 25 in 400 calls. The bounds tell
// this apart from no second draw, about 100 repeats, and from drawing until the palette differs,
// which gives none.
TEST_F(RunManager, ANewPaletteDiffersFromThePreviousOneAtTheFirstDraw) {
    Load();
    int repeats = 0;
    for (int i = 0; i < 400; ++i) {
        // Taken before the call, because ChangeCol overwrites prevRandColor with the new number.
        const int before = gm->prevRandColor;
        gm->ChangeCol();
        EXPECT_GE(gm->randomColor, 1);
        EXPECT_LE(gm->randomColor, 4);
        EXPECT_EQ(gm->prevRandColor, gm->randomColor);
        if (gm->randomColor == before) ++repeats;
    }
    // Only the second draw can repeat: a quarter of a quarter of the time.
    EXPECT_GT(repeats, 5);
    EXPECT_LT(repeats, 60);
}

}  // namespace
}  // namespace infinite_test
