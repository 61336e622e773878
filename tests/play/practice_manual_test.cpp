// Manual practice in the real "CustomLevelScene": the start point and start mode chosen on the
// pause panel, every death back there with the camera reset, the horizontal limits of the start
// point, and no checkpoints.

#include <gtest/gtest.h>

#include "content/tile_catalogue.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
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
using vantorra::LevelData;
namespace tile = vantorra::content::tile_name;

class PracticeManual : public RunScene {
   protected:
    // An open lane up to the finish line at y 400, played in manual practice.
    void PlayManual() {
        level = MakeLevel("Drill", 400.0f);
        WriteLevel(level);
        Carrier().isPracticePlay = true;
        Carrier().isPracticeManual = true;
        Play(level);
        ASSERT_TRUE(gm->practiceMode);
        ASSERT_TRUE(gm->isPracticeManual);
    }
    void OpenPanel() {
        ASSERT_TRUE(Click("PauseBtn"));
        Frames(1);  // laid out
        ASSERT_TRUE(Shown("PracticePauseManual"));
    }
    Vector3 Start() const { return gm->playerStuff->transform()->position(); }
    float Turn() const { return gm->secondCam->transform()->localEulerZ(); }
    engine::Slider& Side() const { return *gm->movePlayerSliderHorizontal; }

    LevelData level;
};

TEST_F(PracticeManual, EveryDeathReturnsToTheChosenStartPointAndModeWithLensSize18) {
    PlayManual();
    Frames(30);
    OpenPanel();
    // A quarter of the way up, mode 3, then a little higher by the step button.
    engine::ui_testing::DragSlider("StartHeightSlider", 0.25f);
    EXPECT_NEAR(Start().y, 100.0f, 0.5f);
    EXPECT_EQ(Text("StartHeightTxt"), "25%");
    const float beforeStep = Start().y;
    ASSERT_TRUE(Click("StartHigherBtn"));
    EXPECT_NEAR(Start().y, beforeStep + 4.0f, 1e-3f) << "1 % of the finish line's height";
    ASSERT_TRUE(Click("StartMode3Btn"));
    EXPECT_EQ(gm->startControlMode, 3.0f);
    EXPECT_EQ(Text("StartModeTxt"), "3");
    EXPECT_TRUE(Shown("StartMode3BtnChosen"));
    EXPECT_FALSE(Shown("StartMode1BtnChosen"));
    const Vector3 start = Start();
    ASSERT_TRUE(Click("ManualResumeBtn"));

    // Somewhere else, in another mode, with a zoom, a turn and a frozen camera going on.
    for (int death = 0; death < 2; ++death) {
        SCOPED_TRACE(death);
        SwitchTo(2.0f);
        pc->movingLeft = false;
        Frames(40);
        gm->PassCamFreezer1(PlayerPosition());
        gm->ChangeZoom(28.0f, 0.1f);
        gm->ChangeRotation(30.0f, 0.1f);
        Frames(20);
        ASSERT_NE(LensSize(), 18.0f);
        Kill();
        EXPECT_EQ(PlayerPosition(), start);
        EXPECT_EQ(pc->mode1PlayerLead->transform()->position(), start);
        EXPECT_EQ(pc->controlMode, 3.0f);
        EXPECT_TRUE(pc->movingLeft && pc->isMovingLeft && pc->gravityLeft && pc->isSlingingLeft &&
                    pc->isLineHopingLeft);
        EXPECT_EQ(LensSize(), 18.0f);
        EXPECT_EQ(Turn(), 0.0f);
        EXPECT_FALSE(gm->changeZoom || gm->changeRotation || gm->backToDefaultZoom);
        EXPECT_EQ(gm->zoomT + gm->zoomMagnitude + gm->zoomLerpTime + gm->rotateT + gm->rotateMagnitude +
                      gm->rotateLerpTime,
                  0.0f);
        EXPECT_FALSE(gm->camFrozenType1 || gm->camFrozenType2);
        EXPECT_FALSE(pc->TeleportEnabled);
        EXPECT_TRUE(gm->checkPoints.empty());
        EXPECT_TRUE(gm->timeFrozen);
        EXPECT_NEAR(audio->SourceOf("GameMusic")->time(), start.y / pc->moveSpeed, 0.01f);
        // The tap that lets time go starts from there again, in mode 3 (the body fitted to it).
        Tap();
        EXPECT_FALSE(gm->timeFrozen);
        EXPECT_EQ(pc->controlMode, 3.0f);
        Frames(10);
        EXPECT_GT(PlayerPosition().y, start.y);
        EXPECT_NE(PlayerPosition().x, start.x) << "dashing sideways as mode 3 does";
    }
}

TEST_F(PracticeManual, TapsAndTheTimerPlaceNoCheckpoints) {
    PlayManual();
    for (int tap = 0; tap < 4; ++tap) Tap();
    Frames(300);
    EXPECT_TRUE(gm->checkPoints.empty());
    gm->SpawnCheckpoint();
    EXPECT_TRUE(gm->checkPoints.empty());
}

TEST_F(PracticeManual, AStartModeChosenWhileFrozenIsFittedWhenTimeGoesOn) {
    PlayManual();
    Frames(20);
    Kill();
    ASSERT_TRUE(gm->timeFrozen);
    OpenPanel();
    ASSERT_TRUE(Click("StartMode2Btn"));
    ASSERT_TRUE(Click("ManualResumeBtn"));
    Tap();
    EXPECT_EQ(pc->controlMode, 2.0f);
    EXPECT_NEAR(PlayerPosition().y, Start().y, 2.0f * pc->moveSpeed * kFrame + 1e-4f) << "from the start";
    Frames(20);
    EXPECT_GT(PlayerPosition().y, Start().y + 1.0f) << "a mode 2 body rises (a mode 1 body would be frozen)";
    EXPECT_NE(PlayerPosition().x, Start().x);
}

TEST_F(PracticeManual, ToStartPutsThePlayerThereInTheStartMode) {
    PlayManual();
    Frames(50);
    OpenPanel();
    ASSERT_TRUE(Click("StartMode5Btn"));
    ASSERT_GT(PlayerPosition().y, Start().y + 1.0f);
    ASSERT_TRUE(Click("ResetPositionBtn"));
    EXPECT_EQ(PlayerPosition(), Start());
    EXPECT_EQ(pc->mode1PlayerLead->transform()->position(), Start());
    EXPECT_EQ(pc->controlMode, 5.0f);
}

TEST_F(PracticeManual, TheStartPointMovesWithTheCameraObjectSixUnitsAboveIt) {
    PlayManual();
    OpenPanel();
    gm->MovePlayerPos(0.5f);
    EXPECT_EQ(Start(), Vector3(0.0f, 200.0f, 0.0f));
    const Vector3 cam = gm->cam->transform()->position();
    EXPECT_EQ(cam.x, 0.0f);
    EXPECT_EQ(cam.y, 206.0f);
    // The step buttons stay inside the slider's range.
    engine::ui_testing::DragSlider("StartHeightSlider", 1.0f);
    ASSERT_TRUE(Click("StartHigherBtn"));
    EXPECT_EQ(gm->movePlayerSlider->value(), 1.0f);
    EXPECT_EQ(Start().y, 400.0f);
    engine::ui_testing::DragSlider("StartHeightSlider", 0.0f);
    ASSERT_TRUE(Click("StartLowerBtn"));
    EXPECT_EQ(Start().y, 0.0f);
    // A drag of the sideways slider moves the start point from where it began; letting go sets
    // the slider back to the middle and leaves the start point.
    engine::ui_testing::DragSlider("StartSideSlider", 12.0f);
    EXPECT_NEAR(Start().x, 12.0f, 0.05f);
    EXPECT_EQ(Side().value(), 0.0f);
    engine::ui_testing::DragSlider("StartSideSlider", -5.0f);
    EXPECT_NEAR(Start().x, 7.0f, 0.05f);
    EXPECT_NEAR(gm->cam->transform()->position().x, Start().x, 1e-4f);
    EXPECT_EQ(gm->cam->transform()->position().y, Start().y + 6.0f);
}

TEST_F(PracticeManual, AStartPointPastEitherSideIsPushedBackOneUnitFromWhereTheDragBegan) {
    PlayManual();
    OpenPanel();
    struct Case {
        const char* what;
        float dragStartX;
        std::vector<float> values;  // the slider's values during the drag
        float afterDrag;            // the start point's x when the drag ends
        float afterRelease;
    };
    const Case cases[] = {
        {"inside all the way", 100.0f, {5.0f, 15.0f}, 115.0f, 115.0f},
        {"past the right side, then moved on", 140.0f, {5.0f, 10.0f, 10.0f}, 139.0f, 139.0f},
        {"released past the right side", 140.0f, {5.0f, 10.0f}, 150.0f, 139.0f},
        {"released at the left side", -137.0f, {-10.0f}, -147.0f, -136.0f},
        {"at the side exactly, then moved", 137.0f, {10.0f, 10.0f}, 136.0f, 136.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gm->playerStuff->transform()->SetPosition({c.dragStartX, 50.0f, 0.0f});
        gm->StartChangeXPos();
        for (float v : c.values) {
            Side().SetValueWithoutNotify(v);
            gm->MovePlayerPosHorizontal();
        }
        EXPECT_FLOAT_EQ(Start().x, c.afterDrag);
        gm->SliderHoriBackToZero();
        EXPECT_FLOAT_EQ(Start().x, c.afterRelease);
        EXPECT_EQ(Side().value(), 0.0f);
        EXPECT_FLOAT_EQ(gm->cam->transform()->position().x, c.afterRelease);
        EXPECT_EQ(Start().y, 50.0f);
    }
    // By finger: a drag from near the right side ends one unit inside from where it began.
    gm->playerStuff->transform()->SetPosition({140.0f, 50.0f, 0.0f});
    engine::ui_testing::DragSlider("StartSideSlider", 20.0f);
    EXPECT_LT(Start().x, 147.0f);
    EXPECT_GE(Start().x, 139.0f);
}

}  // namespace
}  // namespace run_test
