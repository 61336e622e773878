// Checkpoint practice in the real "CustomLevelScene": checkpoints placed by taps and by time, what
// a death restores from the newest one (the camera and its effects, the freezes, the player, the
// music), the time freeze until the next tap, the restart, and what practice stores.

#include <gtest/gtest.h>

#include <cmath>

#include "content/tile_catalogue.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "levels/trigger_settings.h"
#include "play/checkpoint_controller.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_scene_fixture.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace run_test {
namespace {

using engine::GameObject;
using engine::Vector3;
using vantorra::CheckpointController;
using vantorra::LevelData;
namespace keys = vantorra::keys;
namespace tile = vantorra::content::tile_name;

class PracticeCheckpoints : public RunScene {
   protected:
    // An open lane up to the finish line at y 400 (spikes across it at `killerY` when given),
    // played in checkpoint practice. Unless `timer`, the 5-second checkpoints are put off, so that
    // only the test's own checkpoints count.
    void PlayPractice(int killerY = 0, bool timer = false) {
        level = MakeLevel("Drill", 400.0f);
        if (killerY != 0) AddRow(level, "PlayerKillers", -4, 3, killerY, tile::kSpike);
        WriteLevel(level);
        Carrier().isPracticePlay = true;
        Carrier().isPracticeManual = false;
        Play(level);
        ASSERT_TRUE(gm->practiceMode);
        ASSERT_FALSE(gm->isPracticeManual);
        if (!timer) pc->timerForCheckpoint = 1e9f;
    }
    float Turn() const { return gm->secondCam->transform()->localEulerZ(); }
    GameObject* Newest() const { return gm->checkPoints.empty() ? nullptr : gm->checkPoints.back().get(); }
    const CheckpointController& Saved() const { return *Newest()->GetComponent<CheckpointController>(); }
    float MusicTime() const { return audio->SourceOf("GameMusic")->time(); }

    LevelData level;
};

// ---------------------------------------------------------------- placing checkpoints

TEST_F(PracticeCheckpoints, TapsPlaceOneAtTheFirstTapThenEveryThirdAndNoneFromThePanelsButtons) {
    PlayPractice();
    ASSERT_EQ(gm->checkPointClicksNumber, 2);
    const std::vector<size_t> expected = {1, 1, 1, 2, 2, 2, 3};
    for (size_t tap = 0; tap < expected.size(); ++tap) {
        Tap();
        EXPECT_EQ(gm->checkPoints.size(), expected[tap]) << "tap " << tap + 1;
    }
    EXPECT_EQ(gm->checkPointClicks, 2) << "the seventh tap placed one";
    // Each marker is a clone of the template, placed where the player was, without a turn.
    GameObject* marker = Newest();
    EXPECT_EQ(marker->name, "CheckPoint(Clone)");
    EXPECT_EQ(marker->transform()->eulerZ(), 0.0f);
    EXPECT_EQ(marker->transform()->position(), Saved().playerPosition);

    // The pause button and the panel's buttons are no taps on the course: the press on "undo
    // checkpoint" removes the newest instead of placing one to remove.
    TapOn("PauseBtn");
    ASSERT_FALSE(gm->isNotPaused);
    ASSERT_EQ(gm->checkPoints.size(), 3u);
    for (size_t press = 1; press <= 3; ++press) {
        TapOn("RemoveCheckpointBtn");
        EXPECT_EQ(gm->checkPoints.size(), 3u - press);
    }
    EXPECT_EQ(gm->checkPointClicks, 2);
    TapOn("RemoveCheckpointBtn");  // nothing to remove: nothing happens
    EXPECT_TRUE(gm->checkPoints.empty());
}

TEST_F(PracticeCheckpoints, TheTimerPlacesOneEveryFiveSecondsInMode1AndWaitsOutATeleport) {
    PlayPractice(0, true);
    const int frames = FramesUntil([&] { return !gm->checkPoints.empty(); }, 400);
    EXPECT_NEAR(frames * kFrame, 5.0, 2.5 * kFrame) << "5 seconds of frame time";
    ASSERT_EQ(gm->checkPoints.size(), 1u);

    // A portal whose exit is far above: the timer runs out during the teleport and waits.
    GameObject* pair = world.CreateGameObject("PortalPair");
    GameObject* entry = world.CreateGameObject("Entry", pair->transform());
    GameObject* exit = world.CreateGameObject("Exit", pair->transform());
    exit->transform()->SetPosition({0.0f, PlayerPosition().y + 40.0f, 0.0f});
    entry->AddComponent<vantorra::Portal>()->endPortal = exit;
    pc->timerForCheckpoint = 0.5f;
    pc->portal = entry;
    pc->TeleportPlayer();
    ASSERT_TRUE(pc->teleporting);
    ASSERT_GT(FramesUntil([&] { return !pc->teleporting; }, 1000), 25) << "the teleport outlasts the timer";
    EXPECT_EQ(gm->checkPoints.size(), 1u) << "none while teleporting";
    Frames(1);
    EXPECT_EQ(gm->checkPoints.size(), 2u) << "the first frame after it";
    EXPECT_FLOAT_EQ(pc->timerForCheckpoint, 5.0f);

    // Other modes place none by time.
    SwitchTo(2.0f);
    Frames(300);
    EXPECT_EQ(gm->checkPoints.size(), 2u);
}

// ---------------------------------------------------------------- what a death restores

TEST_F(PracticeCheckpoints, AZoomAndARotationResumeFromTheirSavedProgressAfterADeath) {
    PlayPractice();
    gm->ChangeZoom(30.0f, 0.05f);
    gm->ChangeRotation(40.0f, 0.05f);
    Frames(10);
    gm->SpawnCheckpoint();
    const float lens = LensSize(), zoomT = gm->zoomT, turn = Turn(), rotateT = gm->rotateT;
    ASSERT_GT(zoomT, 0.0f);
    ASSERT_GT(rotateT, 0.0f);
    const Vector3 camera = gm->virtualCamera->transform()->position();
    // What two more frames from the checkpoint give.
    Frames(2);
    const float lensLater = LensSize(), turnLater = Turn(), zoomTLater = gm->zoomT;

    // The effects run on; a return to the default zoom starts (a freezer would start one).
    Frames(200);
    gm->ReturnDefaultZoom();
    Frames(5);
    ASSERT_NE(LensSize(), lens);
    Kill();
    EXPECT_FLOAT_EQ(LensSize(), lens);
    EXPECT_FLOAT_EQ(gm->zoomT, zoomT);
    EXPECT_TRUE(gm->changeZoom);
    EXPECT_FALSE(gm->backToDefaultZoom) << "it would pull against the resumed zoom";
    EXPECT_FLOAT_EQ(gm->zoomMagnitude, 30.0f);
    EXPECT_FLOAT_EQ(gm->zoomLerpTime, 0.05f);
    EXPECT_FLOAT_EQ(Turn(), turn);
    EXPECT_FLOAT_EQ(gm->rotateT, rotateT);
    EXPECT_TRUE(gm->changeRotation);
    EXPECT_FLOAT_EQ(gm->rotateMagnitude, 40.0f);
    EXPECT_FLOAT_EQ(gm->rotateLerpTime, 0.05f);
    EXPECT_EQ(gm->virtualCamera->transform()->position(), camera);

    // Frozen, nothing moves on; after the tap's unfreeze both go on as they did from the
    // checkpoint.
    Frames(10);
    EXPECT_FLOAT_EQ(LensSize(), lens);
    gm->FreezeTime();  // what the next tap does
    Frames(2);
    EXPECT_FLOAT_EQ(LensSize(), lensLater);
    EXPECT_FLOAT_EQ(Turn(), turnLater);
    EXPECT_FLOAT_EQ(gm->zoomT, zoomTLater);
}

TEST_F(PracticeCheckpoints, AFrozenCameraComesBackWithItsScreenWrapAndARecreatedTarget) {
    struct Case {
        const char* what;
        int type;
    };
    for (const Case c : {Case{"type 1", 1}, Case{"type 2", 2}}) {
        SCOPED_TRACE(c.what);
        PlayPractice();
        Frames(20);
        const Vector3 at = PlayerPosition();
        if (c.type == 1)
            gm->PassCamFreezer1(at);
        else
            gm->PassCamFreezer2(at);
        Frames(10);
        gm->SpawnCheckpoint();
        engine::Transform* before = gm->thingForX.get();
        ASSERT_NE(before, nullptr);
        const Vector3 target = before->position();
        EXPECT_EQ(Saved().thingForXPosition, target);
        EXPECT_EQ(Saved().camFreeze1, c.type == 1);
        EXPECT_EQ(Saved().camFreeze2, c.type == 2);

        Frames(30);
        Kill();
        EXPECT_EQ(gm->camFrozenType1, c.type == 1);
        EXPECT_EQ(gm->camFrozenType2, c.type == 2);
        EXPECT_TRUE(pc->TeleportEnabled) << "the screen wrap is on again";
        engine::Transform* after = gm->thingForX.get();
        ASSERT_NE(after, nullptr) << "the death dropped the target; the checkpoint brings one back";
        EXPECT_NE(after, before);
        EXPECT_EQ(after->position(), target);
        EXPECT_EQ(PlayerPosition(), Saved().playerPosition);
        // Running again, the camera frames with the freeze.
        gm->FreezeTime();
        Frames(2);
        EXPECT_EQ(gm->virtualCamera->Follow.get(), c.type == 1 ? after : nullptr);
    }
}

TEST_F(PracticeCheckpoints, ACheckpointWithoutAFreezeLeavesTheTargetAlone) {
    PlayPractice();
    Frames(10);
    gm->SpawnCheckpoint();
    EXPECT_EQ(Saved().thingForXPosition, Vector3());
    Frames(10);
    gm->PassCamFreezer1(PlayerPosition());
    ASSERT_TRUE(pc->TeleportEnabled);
    Kill();
    EXPECT_FALSE(gm->camFrozenType1);
    EXPECT_FALSE(gm->camFrozenType2);
    EXPECT_EQ(gm->thingForX.get(), nullptr);
    EXPECT_FALSE(pc->TeleportEnabled);
}

TEST_F(PracticeCheckpoints, ThePlayerComesBackInItsModeDirectionAndMotion) {
    PlayPractice();
    Frames(10);
    SwitchTo(2.0f);
    pc->movingLeft = true;
    Frames(10);
    gm->SpawnCheckpoint();
    const CheckpointController& saved = Saved();
    EXPECT_EQ(saved.playerMode, 2.0f);
    EXPECT_TRUE(saved.playerDirectionLeft);
    EXPECT_LT(saved.playerVel_x, 0.0f) << "moving up and to the left";
    EXPECT_GT(saved.playerVey_y, 0.0f);
    EXPECT_LT(saved.playerVelHori, 0.0f);

    // A switch to mode 4 with boosters, then a death there.
    Frames(10);
    SwitchTo(4.0f);
    pc->mode4Boosters = true;
    pc->gravityLeft = false;
    Frames(10);
    Kill();
    EXPECT_EQ(PlayerPosition(), saved.playerPosition);
    EXPECT_EQ(pc->mode1PlayerLead->transform()->position(), saved.playerPosition);
    EXPECT_EQ(pc->controlMode, 2.0f);
    EXPECT_TRUE(pc->movingLeft);
    EXPECT_FLOAT_EQ(pc->moveHoriSpeed, saved.playerVelHori);
    EXPECT_FALSE(pc->mode4Boosters);
    EXPECT_EQ(pc->rb->velocity(), engine::Vector2(saved.playerVel_x, saved.playerVey_y));
    // Fitted to mode 2 (not to the mode 4 it died in): it climbs on diagonally, with no gravity.
    EXPECT_EQ(pc->rb->gravityScale(), 0.0f);
    gm->FreezeTime();
    Frames(20);
    EXPECT_GT(PlayerPosition().y, saved.playerPosition.y + 1.0f);
    EXPECT_LT(PlayerPosition().x, saved.playerPosition.x - 1.0f);
}

TEST_F(PracticeCheckpoints, TheMusicResumesAtTheMarkersHeightOverTheRisingSpeed) {
    PlayPractice();
    ASSERT_NE(audio, nullptr);
    // A marker at the start point (y 0) plays from the start; one up the course from its height.
    PlacePlayer({0.0f, 0.0f, 0.0f});
    gm->SpawnCheckpoint();
    ASSERT_EQ(Newest()->transform()->position().y, 0.0f);
    Frames(100);
    Kill();
    EXPECT_FLOAT_EQ(MusicTime(), 0.0f);
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPaused()) << "the frozen time holds the music";
    gm->FreezeTime();
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPlaying());

    Frames(150);
    gm->SpawnCheckpoint();
    const float y = Newest()->transform()->position().y;
    ASSERT_GT(y, 5.0f);
    Frames(100);
    Kill();
    EXPECT_NEAR(MusicTime(), y / pc->moveSpeed, 0.01f);
}

// ---------------------------------------------------------------- deaths, time and what is stored

TEST_F(PracticeCheckpoints, ADeathFreezesTimeUntilTheNextTapAlsoThroughThePausePanel) {
    PlayPractice(30);
    Frames(60);
    gm->SpawnCheckpoint();
    const Vector3 checkpoint = Newest()->transform()->position();
    // Up into the spikes: the real death puts the player back with time frozen. The death comes
    // in the frame's physics step, whose frame time the rest of the frame still runs on: the
    // player may rise by one frame's climb after the respawn, then nothing moves.
    ASSERT_GE(FramesUntil([&] { return gm->timeFrozen; }, 600), 0);
    EXPECT_TRUE(player->activeSelf());
    const Vector3 respawned = PlayerPosition();
    EXPECT_NEAR(respawned.y, checkpoint.y, pc->moveSpeed * kFrame + 1e-4f);
    EXPECT_EQ(respawned.x, checkpoint.x);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    Frames(30);
    EXPECT_EQ(PlayerPosition(), respawned);

    // Closing the pause panel without a tap (no finger on the course) keeps it frozen.
    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);
    ASSERT_TRUE(Click("PracticeResumeBtn"));
    EXPECT_TRUE(gm->isNotPaused);
    EXPECT_TRUE(gm->timeFrozen);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPaused());
    Frames(10);
    EXPECT_EQ(PlayerPosition(), respawned);
    // A finger on the resume button is a tap too: it unfreezes time, which runs once the panel is
    // closed by the same press.
    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);
    TapOn("PracticeResumeBtn");
    EXPECT_TRUE(gm->isNotPaused);
    EXPECT_FALSE(gm->timeFrozen);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPlaying());
    Frames(2);
    EXPECT_GT(PlayerPosition().y, respawned.y);

    // An unfreeze while the panel is open leaves time and music stopped until it closes.
    ASSERT_GE(FramesUntil([&] { return gm->timeFrozen; }, 600), 0);
    gm->pauseGameBtn();
    gm->FreezeTime();  // what a tap does
    EXPECT_FALSE(gm->timeFrozen);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPaused());
    const Vector3 behindThePanel = PlayerPosition();
    Frames(10);
    EXPECT_EQ(PlayerPosition(), behindThePanel) << "nothing moves behind the panel";
    gm->pauseGameBtn();
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_TRUE(audio->SourceOf("GameMusic")->isPlaying());
    // And a plain tap on the course after a death.
    ASSERT_GE(FramesUntil([&] { return gm->timeFrozen; }, 600), 0);
    Tap();
    EXPECT_FALSE(gm->timeFrozen);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(PracticeCheckpoints, DeathsCountNoAttemptAndStoreNoProgressButTheWayToTheMenuCountsOne) {
    keys::Set(keys::inLevelCounter, 3);
    PlayPractice(40);
    Frames(100);
    gm->SpawnCheckpoint();
    for (int death = 0; death < 3; ++death) {
        ASSERT_GE(FramesUntil([&] { return gm->timeFrozen; }, 600), 0) << "death " << death;
        EXPECT_GT(gm->currentProgress, 1.0f);
        Tap();
    }
    EXPECT_EQ(StoredAttempts(), 0);
    EXPECT_EQ(InLevelCounter(), 3);
    EXPECT_FLOAT_EQ(StoredProgress(), 0.0f);
    EXPECT_FALSE(gm->isGameOver);
    EXPECT_FALSE(Shown("OverPnl"));

    engine::Application::quitRequested = false;
    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);
    ASSERT_TRUE(Click("PracticeHomeBtn"));
    Frames(1);
    ASSERT_TRUE(Click("YesBtn"));
    EXPECT_EQ(StoredAttempts(), 1);
    EXPECT_EQ(InLevelCounter(), 0);
    EXPECT_FLOAT_EQ(StoredProgress(), 0.0f);
    engine::Application::quitRequested = false;
}

TEST_F(PracticeCheckpoints, ADeathBeforeTheFirstCheckpointRestartsTheLevelBehindTheAdGate) {
    // "HasPlayed" 0 (no built-in level played): the pacing never refills the countdown, so the
    // restart must act with the countdown at 0. Afterwards a countdown at 0 takes one press (or
    // death) to refill it, and the player waits frozen where it died.
    struct Case {
        int hasPlayed, iadCount;
        bool restarts;
    };
    for (const Case c : {Case{0, 0, true}, Case{1, 3, true}, Case{1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "HasPlayed " << c.hasPlayed << " IadCount " << c.iadCount);
        keys::Set(keys::HasPlayed, c.hasPlayed);
        keys::Set(keys::IadCount, c.iadCount);
        PlayPractice(30);
        const engine::ObjectId run = gm->GetInstanceId();
        // A reload takes effect at the end of the frame of the death.
        auto current = [] { return GameObject::Find("GameCanvas")->GetComponent<vantorra::InGameManager>(); };
        ASSERT_GE(
            FramesUntil([&] { return current()->GetInstanceId() != run || current()->timeFrozen; }, 600), 0);
        const bool reloaded = current()->GetInstanceId() != run;
        EXPECT_EQ(reloaded, c.restarts);
        if (reloaded) {
            Frames(1);  // its scene start
            EXPECT_FALSE(current()->timeFrozen) << "the new run runs";
            EXPECT_EQ(engine::Time::timeScale, 1.0f);
            continue;
        }
        const Vector3 diedAt = PlayerPosition();
        EXPECT_GT(diedAt.y, 25.0f);
        EXPECT_EQ(keys::Get(keys::IadCount), 5) << "the press only refilled the countdown";
        EXPECT_EQ(PlayerPosition(), diedAt);
        EXPECT_TRUE(gm->timeFrozen);
        Tap();
        EXPECT_GT(PlayerPosition().y, diedAt.y) << "play goes on from there";

        // With the countdown refilled the restart button acts at once.
        ASSERT_TRUE(Click("PauseBtn"));
        Frames(1);
        ASSERT_TRUE(Click("PracticeRestartBtn"));
        Frames(1);
        EXPECT_NE(current()->GetInstanceId(), run);
    }
}

TEST_F(PracticeCheckpoints, UndoingACheckpointReturnsTheNextDeathToTheOneBefore) {
    PlayPractice();
    Frames(20);
    gm->SpawnCheckpoint();
    const Vector3 first = Newest()->transform()->position();
    Frames(50);
    gm->SpawnCheckpoint();
    GameObject* second = Newest();
    Frames(50);
    gm->removeLastCheckPoint();
    Frames(1);
    EXPECT_EQ(GameObject::Find("CheckPoint(Clone)"), gm->checkPoints.back().get()) << "the marker is gone";
    EXPECT_NE(gm->checkPoints.back().get(), second);
    Kill();
    EXPECT_EQ(PlayerPosition(), first);
}

}  // namespace
}  // namespace run_test
