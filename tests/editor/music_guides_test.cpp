// The music test: the view scrolls up from the start marker at the player's speed with the music
// at the matching time, pauses at the end of the level, and leaves guide lines in the editor that
// a saved level never holds.
#include "editor/music_guides.h"

#include <gtest/gtest.h>

#include <string>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"

namespace editor_test {
namespace {

using engine::GameObject;
using engine::Vector3;
using vantorra::LevelStore;
namespace names = vantorra::content::editor_scene;

class MusicTest : public EditorScene {
   protected:
    void SetUp() override {
        Open();
        guides = bc->musicCanvas->GetComponent<vantorra::MusicGuides>();
        ASSERT_NE(guides, nullptr);
        run = bc->gameManager->GetComponent<vantorra::InGameManager>();
        pc = run->player->GetComponent<vantorra::PlayerController>();
        music = vantorra::AudioManager::FindInScene()->SourceOf(vantorra::kGameMusic);
        ASSERT_NE(music, nullptr);
    }
    void StartFrom(float height) {
        const Vector3 at = bc->playerHolder->transform()->position();
        bc->playerHolder->transform()->SetPosition({at.x, height, at.z});
        if (!Shown(names::kStartPnl)) Click(names::kStartPointBtn);
        Click(names::kMusicTestBtn);
    }
    float ViewY() const { return bc->cvCam->transform()->position().y; }
    float LineY() const { return guides->line->transform()->position().y; }
    std::vector<GameObject*> GuideLines() const { return Named(std::string(names::kMarkLine) + "(Clone)"); }

    vantorra::MusicGuides* guides = nullptr;
    vantorra::InGameManager* run = nullptr;
    vantorra::PlayerController* pc = nullptr;
    engine::AudioSource* music = nullptr;
};

TEST_F(MusicTest, TheMusicStartsAtTheMarkersTimeAndTheLevelsEndPausesIt) {
    pc->moveSpeed = 10.0f;
    bc->levelSize = 70.0f;
    StartFrom(60.0f);
    // The view: the editor has gone, the music view shows, 6 above the marker.
    EXPECT_TRUE(Shown(names::kMusicCanvas));
    EXPECT_FALSE(Shown(names::kCanvas));
    EXPECT_FALSE(bc->gameObject()->activeSelf());
    EXPECT_EQ(guides->LevelLength, 70.0f);
    EXPECT_TRUE(music->isPlaying());
    // One frame has run since the start at 60 / 10 = 6 seconds.
    EXPECT_NEAR(music->time(), 6.0f + kFrame, 1e-3);
    EXPECT_NEAR(LineY(), 60.0f + 10.0f * kFrame, 1e-3f);

    // The height in view keeps to the music's time.
    Frames(25);
    EXPECT_NEAR(LineY(), 10.0f * music->time(), 1e-2f);
    EXPECT_NEAR(guides->MarkTime(), music->time(), 1e-3f);
    EXPECT_FALSE(Shown(names::kMusicSettingsPnl));

    // The end of the level: the view, the music and the clock stop, and stay stopped.
    Frames(30);
    EXPECT_GE(LineY(), 70.0f);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(music->isPaused());
    EXPECT_TRUE(Shown(names::kMusicSettingsPnl));
    EXPECT_EQ(Label("MusicPauseTitle"), "END OF THE LEVEL");
    EXPECT_FALSE(Shown(names::kMusicResumeBtn)) << "only a restart or the way back lead on";
    const float stoppedAt = ViewY();
    guides->pauseGameBtn();  // a resume of any kind is caught by the end again
    guides->pauseGameBtn();
    Frames(5);
    EXPECT_EQ(ViewY(), stoppedAt);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(music->isPaused());

    // Restart: from the marker again, with the music at its time.
    Click(names::kMusicRestartBtn);
    EXPECT_FALSE(Shown(names::kMusicSettingsPnl));
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 6.0f + kFrame, 1e-3);
    EXPECT_NEAR(LineY(), 60.0f + 10.0f * kFrame, 1e-3f);
}

TEST_F(MusicTest, AMarkerAtOrBelowTheStartPlaysTheMusicFromItsBeginning) {
    for (const float height : {0.0f, -4.0f}) {
        music->SetTime(40.0f);
        music->Play();
        StartFrom(height);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_NEAR(music->time(), kFrame, 1e-3) << height;
        guides->pauseGameBtn();
        Click(names::kMusicStopBtn);
    }
}

TEST_F(MusicTest, PausingStopsTheViewAndTheMusicTogether) {
    StartFrom(10.0f);
    Frames(10);
    Click(names::kMusicPauseBtn);
    EXPECT_TRUE(guides->isPaused);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(music->isPaused());
    EXPECT_EQ(Label("MusicPauseTitle"), "PAUSED");
    const float line = LineY();
    const float time = music->time();
    Frames(20);
    EXPECT_EQ(LineY(), line);
    EXPECT_EQ(music->time(), time);
    Click(names::kMusicResumeBtn);
    EXPECT_FALSE(guides->isPaused);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(LineY(), line);
}

TEST_F(MusicTest, GuideLinesStayAfterTheTestAndAreNotSaved) {
    StartFrom(0.0f);
    // No guide line yet: removing the last does nothing.
    Click(names::kRemoveLastBtn);
    EXPECT_TRUE(GuideLines().empty());
    std::vector<float> heights;
    for (int mark = 0; mark < 3; ++mark) {
        Frames(15);
        heights.push_back(LineY());
        Click(names::kMarkBtn);
    }
    ASSERT_EQ(guides->lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const GameObject* line = guides->lines[i].get();
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->transform()->position().y, heights[i], 1e-4f);
        EXPECT_EQ(line->transform()->parent(), nullptr) << "at the scene's top level";
    }
    // Remove the newest; the others stay where they were made.
    Click(names::kRemoveLastBtn);
    Frames(1);
    ASSERT_EQ(GuideLines().size(), 2u);
    EXPECT_NEAR(guides->lines.back()->transform()->position().y, heights[1], 1e-4f);
    Frames(10);
    const float markedAt = LineY();
    Click(names::kMarkBtn);

    // Back to the editor: the lines stay, the view is at the marker again.
    Click(names::kMusicPauseBtn);
    Click(names::kMusicStopBtn);
    EXPECT_FALSE(Shown(names::kMusicCanvas));
    EXPECT_TRUE(Shown(names::kCanvas));
    EXPECT_TRUE(bc->gameObject()->activeSelf());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(ViewY(), bc->playerHolder->transform()->position().y + 6.0f);
    EXPECT_FALSE(guides->line->activeSelf()) << "the mark line goes with the view";
    const std::vector<GameObject*> kept = GuideLines();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(kept.back()->transform()->position().y, markedAt, 1e-4f);
    // The editor takes input again: a tile is painted.
    Click(names::kStartCloseBtn);
    Click(names::kPaletteToggleBtn);
    SelectTile(vantorra::content::tile_name::kPlatformBlock);
    Tap({3, 2, 0});
    EXPECT_EQ(Cells("Platforms").size(), 1u);

    // A saved level holds the tile and nothing of the guide lines.
    bc->lvlName = "Beats";
    Click(names::kOverlayBtn);
    Click(names::kSaveBtn);
    const std::string text =
        LevelStore::ReadLevelText(LevelStore::LevelFilePath(LevelStore::SaveFolder(), "Beats"));
    EXPECT_TRUE(vantorra::ReadLevelJson(text).obj.empty());
    EXPECT_EQ(text.find(names::kMarkLine), std::string::npos);
    EXPECT_EQ(GuideLines().size(), 3u) << "saving leaves the guide lines";
}

TEST_F(MusicTest, ClearingRemovesEveryGuideLine) {
    StartFrom(5.0f);
    for (int mark = 0; mark < 4; ++mark) {
        Frames(5);
        Click(names::kMarkBtn);
    }
    ASSERT_EQ(GuideLines().size(), 4u);
    Click(names::kClearLinesBtn);
    Frames(1);
    EXPECT_TRUE(GuideLines().empty());
    EXPECT_TRUE(guides->lines.empty());
    EXPECT_FALSE(guides->isClear);
    // Marking goes on after a clear.
    Click(names::kMarkBtn);
    Frames(1);
    EXPECT_EQ(GuideLines().size(), 1u);
}

}  // namespace
}  // namespace editor_test
