// Test play from the editor: the run controller plays the level being edited from the start
// marker, stops at a death or at the finish line, restarts, and hands the editor back with the
// level exactly as it was.
#include <gtest/gtest.h>

#include <string>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "levels/level_store.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"

namespace editor_test {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using engine::Vector3Int;
using vantorra::LevelStore;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

class TestPlay : public EditorScene {
   protected:
    void SetUp() override {
        Open();
        run = bc->gameManager->GetComponent<vantorra::InGameManager>();
        pc = run->player->GetComponent<vantorra::PlayerController>();
        music = vantorra::AudioManager::FindInScene()->SourceOf(vantorra::kGameMusic);
        ASSERT_NE(music, nullptr);
    }
    void MarkerAt(Vector3 at) { bc->playerHolder->transform()->SetPosition(at); }
    Vector3 Marker() const { return bc->playerHolder->transform()->position(); }
    Vector3 Player() const { return run->player->transform()->position(); }
    // Starts the test with the top bar's button and runs its first frame.
    void Play() { Click(names::kTestPlayBtn); }
    // Runs frames until the test stops, at most `seconds`.
    void RunUntilStopped(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && !run->testPlayStopped(); ++i) Frames(1);
    }
    // The pause button, then back to the editor.
    void BackToEditor() {
        if (!Shown(names::kTestPlayPause) || !Shown("PausedPnl")) Click("PauseBtn");
        Click(names::kBackToEditorBtn);
    }
    // The placed object of the template, its settings child.
    GameObject* PlaceObject(const char* templateName, Vector3Int cell) {
        SelectObject(templateName);
        Tap(cell);
        return bc->lastObjSelected.get();
    }
    std::string SaveAs(const std::string& name) {
        bc->lvlName = name;
        if (!Shown(names::kEditOverlay)) Click(names::kOverlayBtn);
        Click(names::kSaveBtn);
        EXPECT_FALSE(Shown(names::kFailPnl)) << Label(names::kFailTxt);
        Click(names::kOverlayBtn);
        return LevelStore::ReadLevelText(LevelStore::LevelFilePath(LevelStore::SaveFolder(), name));
    }

    vantorra::InGameManager* run = nullptr;
    vantorra::PlayerController* pc = nullptr;
    engine::AudioSource* music = nullptr;
};

TEST_F(TestPlay, ItRunsTheLevelFromTheMarkerWithoutTheEditor) {
    MarkerAt({2.0f, 30.0f, 0.0f});
    Play();
    // The editor is gone, the run shows.
    EXPECT_FALSE(Shown(names::kCanvas));
    EXPECT_FALSE(bc->gameObject()->activeSelf());
    EXPECT_TRUE(run->gameObject()->activeInHierarchy());
    EXPECT_TRUE(run->player->activeInHierarchy());
    EXPECT_TRUE(Shown("TestPlayTag"));
    EXPECT_FALSE(Shown("AttemptTxt")) << "a test counts no attempts";
    EXPECT_FALSE(Shown("PausedPnl"));
    EXPECT_TRUE(Shown("PauseBtn"));
    for (const char* editorOnly : {"EditorGrid", "PlayfieldBorders", names::kStartMarker})
        EXPECT_FALSE(Shown(editorOnly)) << editorOnly;
    EXPECT_TRUE(bc->extraCamera->activeSelf());
    EXPECT_EQ(engine::Camera::main()->cullingMask, 0u) << "the second camera alone draws the world";
    EXPECT_EQ(engine::Time::timeScale, run->gameStartSpeed);
    EXPECT_TRUE(run->isNotPaused);
    EXPECT_TRUE(pc->IsMode(vantorra::ControlMode::FollowFinger));
    EXPECT_EQ(run->virtualCamera->orthographicSize, run->defaultZoom);
    // The player sets off from the marker, the music from the marker's time (30 / 5 = 6 s). As in
    // every run the music starts in the first frame, after the player's first physics step.
    EXPECT_NEAR(Player().x, 2.0f, 1e-4f);
    EXPECT_NEAR(Player().y, 30.0f + pc->moveSpeed * kFrame, 1e-3f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 30.0f / pc->moveSpeed, 1e-3);
    Frames(50);
    EXPECT_NEAR(Player().y, 30.0f + pc->moveSpeed * 51 * kFrame, 1e-2f);
    EXPECT_NEAR(music->time(), Player().y / pc->moveSpeed - kFrame, 1e-3) << "the height keeps to the music";
    EXPECT_FALSE(run->testPlayStopped());
}

TEST_F(TestPlay, AStartAtOrBelowZeroPlaysTheMusicFromItsBeginning) {
    for (const float height : {0.0f, -3.0f}) {
        music->SetTime(40.0f);
        music->Play();
        MarkerAt({0.0f, height, 0.0f});
        Play();
        EXPECT_TRUE(music->isPlaying()) << height;
        EXPECT_NEAR(music->time(), 0.0, 1e-3) << height;
        BackToEditor();
    }
}

TEST_F(TestPlay, ADeathStopsTheTestAndARestartBeginsAgain) {
    SelectTile(tiles::kSpike);
    Drag({-3, 5, 0}, {3, 5, 0});
    const size_t spikes = Cells("PlayerKillers").size();
    Play();
    RunUntilStopped(3.0);
    ASSERT_TRUE(run->testPlayStopped()) << "the player rises into the spikes";
    EXPECT_FALSE(run->testPlayFinished());
    // Stopped where it died: the clock and the music stand, the pause panel offers the way on.
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_FALSE(run->isNotPaused);
    EXPECT_TRUE(music->isPaused());
    EXPECT_TRUE(Shown("PausedPnl"));
    EXPECT_EQ(Label(names::kTestPlayTitle), "CRASHED");
    EXPECT_FALSE(Shown(names::kTestResumeBtn));
    EXPECT_TRUE(run->player->activeInHierarchy()) << "the player stays in view where it died";
    const Vector3 diedAt = Player();
    EXPECT_GT(diedAt.y, 3.0f);
    EXPECT_LT(diedAt.y, 5.5f);
    Frames(10);
    EXPECT_EQ(Player(), diedAt);
    EXPECT_EQ(Cells("PlayerKillers").size(), spikes);

    Click(names::kTestRestartBtn);
    EXPECT_FALSE(run->testPlayStopped());
    EXPECT_FALSE(Shown("PausedPnl"));
    EXPECT_EQ(engine::Time::timeScale, run->gameStartSpeed);
    EXPECT_TRUE(run->isNotPaused);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_LT(music->time(), 2 * kFrame);
    EXPECT_LT(Player().y, 0.5f) << "back at the marker";
    RunUntilStopped(3.0);
    EXPECT_TRUE(run->testPlayStopped()) << "and into the spikes again";
    EXPECT_NEAR(Player().y, diedAt.y, 0.05f);
}

TEST_F(TestPlay, ARestartUndoesWhatTheLastTryChanged) {
    MarkerAt({1.0f, 12.0f, 0.0f});
    Play();
    Frames(20);
    // What a try may leave behind: effects under way, a frozen camera with screen wrap, a turned
    // and zoomed view, a changed colour and bloom, boosters, a teleport, the swapped environment.
    run->PassCamFreezer1(Player());  // (a freeze returns the zoom to the default: first)
    run->ChangeZoom(30.0f, 0.5f);
    run->ChangeRotation(40.0f, 0.5f);
    run->PassColorChanger(Color{0.9f, 0.2f, 0.1f, 1.0f}, Color{0.1f, 0.9f, 0.1f, 1.0f}, 0.5f);
    Frames(20);
    run->PulseScreen();
    pc->mode4Boosters = true;
    pc->controlEnvironment = true;
    pc->controlMode = 3.0f;
    pc->WhatToSetActive();
    pc->TeleportPlayer();
    ASSERT_NE(run->virtualCamera->orthographicSize, run->defaultZoom);
    ASSERT_NE(run->backgroundSprite->color, run->defaultColor);
    Click("PauseBtn");
    Click(names::kTestRestartBtn);

    EXPECT_EQ(run->virtualCamera->orthographicSize, run->defaultZoom);
    EXPECT_FALSE(run->changeZoom || run->backToDefaultZoom || run->changeRotation || run->changeColor);
    EXPECT_EQ(run->secondCam->transform()->localEulerZ(), 0.0f);
    EXPECT_EQ(run->backgroundSprite->color, run->defaultColor);
    for (const auto& back : run->AbstractBacks) EXPECT_EQ(back->color, run->defaultColor);
    EXPECT_EQ(run->bloom->bloom.tint, run->defaultTint);
    EXPECT_FALSE(run->camFrozenType1 || run->camFrozenType2);
    EXPECT_EQ(run->thingForX.get(), nullptr);
    EXPECT_FALSE(pc->TeleportEnabled);
    EXPECT_FALSE(pc->teleporting);
    EXPECT_FALSE(pc->mode4Boosters);
    EXPECT_FALSE(pc->controlEnvironment);
    EXPECT_TRUE(pc->IsMode(vantorra::ControlMode::FollowFinger));
    EXPECT_TRUE(pc->coll->enabled());
    EXPECT_TRUE(run->setToResetPos) << "the camera snaps onto the player";
    // One frame later the run goes on from the marker, the camera on the player.
    EXPECT_NEAR(Player().x, 1.0f, 1e-4f);
    EXPECT_NEAR(Player().y, 12.0f + pc->moveSpeed * kFrame, 1e-3f);
    EXPECT_NEAR(run->virtualCamera->transform()->position().x, Player().x, 0.05f);
    EXPECT_NEAR(music->time(), 12.0f / pc->moveSpeed + kFrame, 1e-3) << "in step with the height";
}

TEST_F(TestPlay, PauseAndResume) {
    Play();
    Frames(10);
    Click("PauseBtn");
    EXPECT_EQ(Label(names::kTestPlayTitle), "PAUSED");
    EXPECT_TRUE(Shown(names::kTestResumeBtn));
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    const Vector3 at = Player();
    Frames(10);
    EXPECT_EQ(Player(), at);
    Click(names::kTestResumeBtn);
    EXPECT_FALSE(Shown("PausedPnl"));
    Frames(5);
    EXPECT_GT(Player().y, at.y);
}

TEST_F(TestPlay, TheFinishLineStopsTheTest) {
    Click(names::kStartPointBtn);
    bc->movePlayerSlider->SetValue(0.1f);
    Click(names::kFinishHereBtn);  // a level of a tenth of the music
    const float length = bc->levelSize;
    ASSERT_GT(length, 50.0f);
    MarkerAt({0.0f, length - 3.0f, 0.0f});
    Play();
    RunUntilStopped(3.0);
    ASSERT_TRUE(run->testPlayStopped());
    EXPECT_TRUE(run->testPlayFinished());
    EXPECT_EQ(Label(names::kTestPlayTitle), "FINISH!");
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_FALSE(run->isGameFinished);
    EXPECT_FALSE(Shown("CompletePnl"));
    EXPECT_NEAR(Player().y, length, 1.5f);
    BackToEditor();
    EXPECT_FLOAT_EQ(bc->finishLine->transform()->position().y, length);
}

TEST_F(TestPlay, BackToTheEditorDuringATeleportRestoresThePlayer) {
    GameObject* portal = PlaceObject("Portal", {0, 4, 0});
    ASSERT_NE(portal, nullptr);
    GameObject* exit =
        portal->transform()->GetChild(0)->gameObject()->GetComponent<vantorra::Portal>()->endPortal.get();
    ASSERT_NE(exit, nullptr);
    exit->transform()->root()->SetPosition({-6.0f, 40.0f, 0.0f});  // far above: a long teleport
    Play();
    for (int i = 0; i < 150 && !pc->teleporting; ++i) Frames(1);
    ASSERT_TRUE(pc->teleporting) << "the player enters the portal";
    EXPECT_FALSE(pc->coll->enabled());
    Frames(10);
    ASSERT_TRUE(pc->teleporting);

    BackToEditor();
    EXPECT_FALSE(pc->teleporting);
    EXPECT_TRUE(pc->coll->enabled()) << "the collider of mode 1 is back";
    EXPECT_TRUE(run->player->GetComponent<engine::SpriteRenderer>()->enabled());
    EXPECT_TRUE(pc->tailMode1->activeSelf());
    EXPECT_EQ(Player(), Marker());
    EXPECT_EQ(pc->mode1PlayerLead->transform()->position(), Marker());
    // The editor is back as it was.
    EXPECT_FALSE(run->playerStuff->activeSelf());
    EXPECT_FALSE(run->gameObject()->activeSelf());
    EXPECT_TRUE(Shown(names::kCanvas));
    EXPECT_TRUE(bc->gameObject()->activeSelf());
    EXPECT_FALSE(bc->extraCamera->activeSelf());
    EXPECT_EQ(engine::Camera::main()->cullingMask, 0xFFFFFFFFu);
    for (const char* editorOnly : {"EditorGrid", "PlayfieldBorders", names::kStartMarker})
        EXPECT_TRUE(Shown(editorOnly)) << editorOnly;
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    const Vector3 view = bc->cvCam->transform()->position();
    EXPECT_FLOAT_EQ(view.y, Marker().y + 6.0f);
    EXPECT_EQ(bc->cvCam->Follow.get(), nullptr);
    // The next test starts cleanly from the marker.
    Play();
    EXPECT_FALSE(pc->teleporting);
    EXPECT_NEAR(Player().y, Marker().y + pc->moveSpeed * kFrame, 1e-3f);
}

TEST_F(TestPlay, ABoosterCollectedInTestPlayStaysInTheLevel) {
    GameObject* booster = PlaceObject("Mode4Booster", {0, 3, 0});
    ASSERT_NE(booster, nullptr);
    const Vector3 at = booster->transform()->position();
    Play();
    for (int i = 0; i < 150 && !pc->mode4Boosters; ++i) Frames(1);
    EXPECT_TRUE(pc->mode4Boosters) << "the player took the booster";
    Frames(5);
    ASSERT_EQ(Placed("Mode4Booster(Clone)").size(), 1u);
    EXPECT_EQ(booster->transform()->childCount(), 1);
    BackToEditor();
    Frames(1);
    const std::vector<GameObject*> placed = Placed("Mode4Booster(Clone)");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.front()->transform()->position(), at);
    EXPECT_EQ(placed.front()->transform()->childCount(), 1);
}

TEST_F(TestPlay, SavingAfterATestPlayWritesTheSameFileAsBefore) {
    // A level with tiles and every kind of object on the player's way.
    SelectTile(tiles::kPlatformBlock);
    Drag({-6, -2, 0}, {-6, 20, 0});
    GameObject* changer = PlaceObject("ColorChanger", {0, 2, 0});
    auto* colours = changer->transform()->GetChild(0)->gameObject()->GetComponent<vantorra::ColorChanger>();
    colours->changeColor = colours->changeTint = true;
    colours->colorForBackground = {0.8f, 0.1f, 0.1f, 1.0f};
    colours->time = 2.0f;
    PlaceObject("ZoomObject", {0, 4, 0});
    PlaceObject("RotateObject", {0, 6, 0});
    PlaceObject("Mode4Booster", {0, 8, 0});
    PlaceObject("CamFreezer1", {0, 10, 0});
    PlaceObject("Pulser", {0, 12, 0});
    bc->ChangeBackColorBlue(0.3f);
    const Color base = bc->backgroundColor->color;
    const std::string before = SaveAs("Unchanged");
    ASSERT_FALSE(before.empty());

    Play();
    Frames(200);  // four seconds: through every object
    EXPECT_GT(Player().y, 14.0f);
    EXPECT_NE(bc->backgroundColor->color, base) << "the colour changer acted";
    EXPECT_FALSE(run->colorChangerIcons.empty());
    EXPECT_FALSE(run->colorChangerIcons.front()->GetComponent<engine::SpriteRenderer>()->enabled())
        << "a run hides the editor's markers";
    BackToEditor();
    EXPECT_EQ(bc->backgroundColor->color, base);
    for (const auto& renderer : bc->scrollBacksColors) EXPECT_EQ(renderer->color, base);
    for (const auto* list : {&run->colorChangerIcons, &run->camZoomerIcons, &run->camRotateIcons,
                             &run->pulserIcons, &run->camChanger1Icons})
        for (const auto& marker : *list) {
            EXPECT_TRUE(marker->GetComponent<engine::SpriteRenderer>()->enabled()) << marker->name;
            if (list == &run->camChanger1Icons) {
                EXPECT_TRUE(marker->GetComponent<engine::CircleCollider2D>()->enabled());
            }
        }
    EXPECT_EQ(SaveAs("Unchanged"), before);
}

TEST_F(TestPlay, EveryTestStartsFromTheLevelAsEdited) {
    // A colour change in the first test, a new base colour edited between: the second test starts
    // with the new colour, and back in the editor the colour is the edited one.
    GameObject* changer = PlaceObject("ColorChanger", {0, 2, 0});
    auto* colours = changer->transform()->GetChild(0)->gameObject()->GetComponent<vantorra::ColorChanger>();
    colours->changeColor = true;
    colours->colorForBackground = {0.9f, 0.9f, 0.0f, 1.0f};
    colours->time = 2.0f;
    Play();
    Frames(100);
    BackToEditor();
    bc->ChangeBackColorRed(0.6f);
    const Color edited = bc->backgroundColor->color;
    Play();
    EXPECT_EQ(run->backgroundSprite->color, edited);
    EXPECT_EQ(run->defaultColor, edited);
    Frames(100);
    BackToEditor();
    EXPECT_EQ(bc->backgroundColor->color, edited);
    // The editor draws again after the tests.
    Click(names::kBlocksTab);
    SelectTile(tiles::kPlatformBlock);
    Tap({4, 1, 0});
    EXPECT_EQ(Cells("Platforms").size(), 1u);
}

TEST_F(TestPlay, AfterAPracticeRunDeathsStillStopTheTest) {
    // The carrier still says practice when the editor follows a practice run.
    Carrier().isPracticePlay = true;
    Open();
    run = bc->gameManager->GetComponent<vantorra::InGameManager>();
    pc = run->player->GetComponent<vantorra::PlayerController>();
    SelectTile(tiles::kSpike);
    Drag({-2, 4, 0}, {2, 4, 0});
    Play();
    EXPECT_TRUE(run->practiceMode);
    RunUntilStopped(3.0);
    EXPECT_TRUE(run->testPlayStopped());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(Shown("PausedPnl"));
}

}  // namespace
}  // namespace editor_test
