// The panels of a level run as a player uses them: pause, the music switch, replay and return to
// the menu behind the ad pacing gate, and the finish in practice.

#include <gtest/gtest.h>

#include "engine/time.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_scene_fixture.h"
#include "shell/ads_manager.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace run_test {
namespace {

using vantorra::LevelData;
namespace keys = vantorra::keys;

// Presses the buttons of a running level and checks what is shown, what is heard and what is
// stored. Stored settings such as the music switch and the ad countdown are set before the level
// is played, because the run takes them up as it starts. A press changes stored values at once,
// while a scene change follows in the next frame, so the tests check the first kind directly and
// run a frame before the second. Where a press may replace the scene, the old run controller must
// not be taken for the new one.
class RunPanels : public RunScene {
   protected:
    // The default end at 400 keeps the finish out of reach of short tests; the practice test
    // passes 4 to get there quickly.
    void PlayOpenLevel(float endPos = 400.0f) {
        level = MakeLevel("Panels", endPos);
        WriteLevel(level);
        Play(level);
    }
    // An unset reference counts as not active instead of being followed.
    bool Active(const engine::Ref<engine::GameObject>& object) const {
        return object && object->activeSelf();
    }
    LevelData level;
};

TEST_F(RunPanels, MusicOffAtTheStartSilencesAllThreeSoundsAndTheSwitchRestoresThem) {
    // In this setting 1 means music off and 0 means on.
    keys::Set(keys::musicMem, 1);
    PlayOpenLevel();
    EXPECT_FLOAT_EQ(Volume("GameMusic"), 0.0f);
    EXPECT_FLOAT_EQ(Volume("PlayerDeath1"), 0.0f);
    EXPECT_FLOAT_EQ(Volume("PlayerDeath2"), 0.0f);
    EXPECT_TRUE(Active(gm->MusicOffImg));
    EXPECT_FALSE(Active(gm->MusicOnImg));
    EXPECT_FALSE(Active(gm->PracticeMusicOnImg));

    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);
    ASSERT_TRUE(Click("MusicBtn"));
    EXPECT_EQ(keys::Get(keys::musicMem), 0);
    // Each sound gets its own level back, 0.7 for the music and 0.3 for the two death sounds, not
    // one common value.
    EXPECT_FLOAT_EQ(Volume("GameMusic"), 0.7f);
    EXPECT_FLOAT_EQ(Volume("PlayerDeath1"), 0.3f);
    EXPECT_FLOAT_EQ(Volume("PlayerDeath2"), 0.3f);
    EXPECT_TRUE(Active(gm->MusicOnImg));
    EXPECT_TRUE(Active(gm->ManualPracticeMusicOnImg));
    EXPECT_FALSE(Active(gm->MusicOffImg));

    keys::Set(keys::musicMem, 7);  // a value the game never writes: the switch leaves it
    // Called directly, since what matters is how the method treats the value: it handles 0 and 1
    // and leaves both setting and volume alone for 7.
    gm->MusicBtn();
    EXPECT_EQ(keys::Get(keys::musicMem), 7);
    EXPECT_FLOAT_EQ(Volume("GameMusic"), 0.7f);
}

TEST_F(RunPanels, MusicOnStartsTheLevelMusicInTheFirstFrame) {
    PlayOpenLevel();
    // No further frame is run after the level was started, so the volume has to be right from the
    // beginning.
    EXPECT_FLOAT_EQ(Volume("GameMusic"), 0.7f);
    ASSERT_NE(audio->SourceOf("GameMusic"), nullptr);
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPlaying());
    EXPECT_EQ(audio->MusicName, "Neon") << "the level's music, by the name its file gives";
}

TEST_F(RunPanels, PauseStopsTheRunAndTheMusicUntilResumed) {
    PlayOpenLevel();
    Frames(10);
    ASSERT_TRUE(Click("PauseBtn"));
    EXPECT_FALSE(gm->isNotPaused);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(Shown("PausedPnl"));
    EXPECT_TRUE(Shown("NormalPause"));
    // The pause panel has two variants; outside practice just the normal one may show.
    EXPECT_FALSE(Shown("PracticePause"));
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPaused());
    // The height is the reference for both halves of the test: equal after 30 paused frames,
    // greater after 10 resumed ones.
    const float y = PlayerPosition().y;
    Frames(30);
    EXPECT_FLOAT_EQ(PlayerPosition().y, y) << "nothing moves while paused";
    ASSERT_TRUE(Click("ResumeBtn"));
    EXPECT_TRUE(gm->isNotPaused);
    EXPECT_FALSE(Shown("PausedPnl"));
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPlaying());
    Frames(10);
    EXPECT_GT(PlayerPosition().y, y);
}

TEST_F(RunPanels, ReplayAndReturnPassTheAdPacingGate) {
    // "HasPlayed" 0: the pacing never refills the countdown, so the gate stays open (the buttons
    // act at once); afterwards a countdown at 0 takes one press to refill it first.
    struct Case {
        int hasPlayed, iadCount;
        bool actsAtOnce;
        int iadAfterFirstPress;
    };
    // In the first case the press acts and the countdown stays at 0. In the second it goes from 0
    // to 5 and nothing else happens. In the third it goes from 3 to 2 and the press acts.
    for (const Case c : {Case{0, 0, true, 0}, Case{1, 0, false, 5}, Case{1, 3, true, 2}}) {
        SCOPED_TRACE(testing::Message() << "HasPlayed " << c.hasPlayed << " IadCount " << c.iadCount);
        keys::Set(keys::HasPlayed, c.hasPlayed);
        keys::Set(keys::IadCount, c.iadCount);
        PlayOpenLevel();
        gm->resetProgress();  // each case counts from 0
        ASSERT_TRUE(Click("PauseBtn"));
        Frames(1);
        // A reload makes a new run controller (compared by id: memory may be reused).
        const engine::ObjectId before = gm->GetInstanceId();
        // The controller is looked up afresh on each call, since gm still points to the one from
        // before the reload.
        auto current = [] {
            return engine::GameObject::Find("GameCanvas")
                ->GetComponent<vantorra::InGameManager>()
                ->GetInstanceId();
        };
        ASSERT_TRUE(Click("PauseReplayBtn"));
        EXPECT_EQ(keys::Get(keys::IadCount), c.iadAfterFirstPress);
        Frames(1);
        EXPECT_EQ(current() != before, c.actsAtOnce);
        if (!c.actsAtOnce) {
            EXPECT_EQ(StoredAttempts(), 0) << "a press that only refills the countdown counts nothing";
            // The countdown now stands at 5, so the second press passes the gate and reloads the
            // scene.
            ASSERT_TRUE(Click("PauseReplayBtn"));
            Frames(1);
            EXPECT_NE(current(), before);
        }
        Load(vantorra::content::kCustomLevelScene);
        // One replay counts as one attempt in all three cases, whether it took one press or two.
        EXPECT_EQ(StoredAttempts(), 1);
    }
}

TEST_F(RunPanels, ReturningToTheMenuCountsTheAttemptAndRestartsTheVisitsCounter) {
    keys::Set(keys::inLevelCounter, 4);
    PlayOpenLevel();
    // The label shows the counter of this visit, not the attempts stored for the level, which are
    // still to be counted.
    EXPECT_EQ(Text("AttemptTxt"), "4");
    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);
    ASSERT_TRUE(Click("PauseHomeBtn"));
    Frames(1);
    ASSERT_TRUE(Shown("AreYouSurePnl"));
    // Declining must just close the question: the run stays, and the counter checked further down
    // is reset by the confirmation.
    ASSERT_TRUE(Click("NoBtn"));
    EXPECT_FALSE(Shown("AreYouSurePnl"));
    gm->HomeBtn();
    Frames(1);
    engine::Application::quitRequested = false;
    ASSERT_TRUE(Click("YesBtn"));
    EXPECT_EQ(InLevelCounter(), 0);
    EXPECT_EQ(StoredAttempts(), 1);
    EXPECT_FALSE(Shown("PauseBtn"));
    // The way back loads the main menu.
    EXPECT_FALSE(engine::Application::quitRequested);
    // The click has asked for the menu; the scene itself changes in this frame.
    Frames(1);
    EXPECT_EQ(world.activeScene(), "MainMenu");
}

TEST_F(RunPanels, WithTheCountdownAt0TheFirstPressOfTheMenuReturnOnlyRefillsIt) {
    keys::Set(keys::HasPlayed, 1);
    keys::Set(keys::IadCount, 0);
    keys::Set(keys::inLevelCounter, 2);
    PlayOpenLevel();
    engine::Application::quitRequested = false;
    gm->actuallyReturnToMenu();
    EXPECT_EQ(keys::Get(keys::IadCount), 5);
    EXPECT_FALSE(engine::Application::quitRequested);
    EXPECT_EQ(InLevelCounter(), 2) << "nothing else happened";
    EXPECT_EQ(StoredAttempts(), 0);
    // A frame is run so that a scene change wrongly requested by the first press would show up.
    Frames(1);
    EXPECT_NE(world.activeScene(), "MainMenu");
    gm->actuallyReturnToMenu();
    // The second press finds 5, takes one off and goes through with the return, which resets the
    // counter and stores the attempt.
    EXPECT_EQ(keys::Get(keys::IadCount), 4);
    EXPECT_EQ(InLevelCounter(), 0);
    EXPECT_EQ(StoredAttempts(), 1);
    Frames(1);
    EXPECT_EQ(world.activeScene(), "MainMenu");
    engine::Application::quitRequested = false;
}

TEST_F(RunPanels, TheFinishInPracticeShowsNoPanelAndStoresNothing) {
    // Practice is chosen on the carrier before the level is played, because the run reads it from
    // there.
    Carrier().isPracticePlay = true;
    PlayOpenLevel(4.0f);
    EXPECT_TRUE(gm->practiceMode);
    // Reads as a condition: if the pause panel is showing, it has to be the practice variant.
    EXPECT_TRUE(Shown("PracticePause") || !Shown("PausedPnl"));
    ASSERT_GE(FramesUntil([&] { return gm->isGameFinished; }, 200), 0);
    // Panels may appear with a delay, so 0.6 s pass before their absence is checked.
    Frames(30);
    EXPECT_FALSE(Shown("CompletePnl"));
    EXPECT_FALSE(Shown("OverPnl"));
    EXPECT_FLOAT_EQ(StoredProgress(), 0.0f);
    EXPECT_EQ(StoredAttempts(), 0);
}

TEST_F(RunPanels, ResetProgressClearsTheLevelsKeys) {
    PlayOpenLevel();
    // Both values are set to something other than 0 first; otherwise the zeros below would hold
    // without a reset.
    keys::Set(keys::LvlProgress, gm->progressKey(), 42.0f);
    keys::Set(keys::LvlAttempts, gm->attemptsKey(), 9);
    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);
    ASSERT_TRUE(Click("ResetProgressBtn"));
    EXPECT_FLOAT_EQ(StoredProgress(), 0.0f);
    EXPECT_EQ(StoredAttempts(), 0);
}

}  // namespace
}  // namespace run_test
