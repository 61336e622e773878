// Practice drawn by the real renderer (offscreen, no display needed): a checkpoint marker on the
// course behind the player, the pause panel of checkpoint practice, and the pause panel of manual
// practice with the start point moved. The pictures are written to <build>/screenshots/ for a
// look by eye; the checks here are what must hold in them.

#include <gtest/gtest.h>

#include <string>

#include "content/level_scenes.h"
#include "engine/camera.h"
#include "engine/ui_testing.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_scene_fixture.h"
#include "shell/canvas_preserver.h"
#include "test_support/gl_fixture.h"

namespace run_test {
namespace {

using engine::Vector3;
using test_support::Pixels;

class PracticeScreenshots : public test_support::GlFixture<RunScene, 540, 960> {
   protected:
    void Seconds(double s) { world.StepSeconds(s, 1.0 / 60.0); }
    void LoadDemo(bool manual) {
        Carrier().isPracticePlay = true;
        Carrier().isPracticeManual = manual;
        const vantorra::content::BuiltInLevel* demo = vantorra::content::FindBuiltInLevel("Neon Ascent");
        ASSERT_NE(demo, nullptr);
        Load(demo->title);
    }
    // The mean colour of a few pixels around a point of the world as the picture shows it.
    static engine::Color Around(const Pixels& picture, Vector3 world) {
        const Vector3 screen = engine::Camera::main()->WorldToScreenPoint(world);
        const int cx = static_cast<int>(screen.x), cy = static_cast<int>(screen.y);
        engine::Color sum{0, 0, 0, 0};
        int n = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x)
                if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) {
                    const engine::Color c = picture.At(x, y);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0f};
                    ++n;
                }
        return n ? engine::Color{sum.r / n, sum.g / n, sum.b / n, 1.0f} : sum;
    }
};

TEST_F(PracticeScreenshots, ACheckpointMarkerBehindThePlayerAndThePracticePausePanel) {
    LoadDemo(false);
    Seconds(1.0);
    gm->SpawnCheckpoint();
    ASSERT_EQ(gm->checkPoints.size(), 1u);
    const Vector3 marker = gm->checkPoints.back()->transform()->position();
    Seconds(1.2);
    const Pixels course = Shoot("practice_checkpoint");
    ASSERT_GT(course.width, 0);
    // The marker glows green where it lies, brighter than the course beside it.
    const engine::Color at = Around(course, marker);
    const engine::Color beside = Around(course, marker + Vector3(5.0f, 2.5f, 0.0f));
    EXPECT_GT(at.g, 0.5f) << "the marker is drawn";
    EXPECT_GT(at.g, beside.g + 0.2f);
    EXPECT_GT(at.g, at.r) << "in its own green";

    ASSERT_TRUE(Click("PauseBtn"));
    const Pixels pause = Shoot("practice_pause");
    EXPECT_EQ(Text("CheckpointCountTxt"), "1 CHECKPOINT");
    EXPECT_TRUE(Shown("PracticePause"));
    EXPECT_FALSE(Shown("NormalPause"));
    EXPECT_FALSE(Shown("PracticePauseManual"));
    // Dark glass over the course with a bright title and five buttons.
    EXPECT_LT(pause.Brightness(0.0f, 0.05f, 0.2f, 0.15f), 0.15f);
    EXPECT_GT(pause.Brightness(0.2f, 0.78f, 0.8f, 0.85f), pause.Brightness(0.2f, 0.05f, 0.8f, 0.12f) + 0.05f);
    EXPECT_GT(pause.Variety(0.2f, 0.15f, 0.8f, 0.65f), 10u) << "the buttons";
}

TEST_F(PracticeScreenshots, TheManualPracticePanelLeavesTheStartPointInView) {
    LoadDemo(true);
    Seconds(0.5);
    ASSERT_TRUE(Click("PauseBtn"));
    Frames(1);  // the panel is laid out
    EXPECT_TRUE(Shown("PracticePauseManual"));
    // A start point a little up the course, in mode 3.
    engine::ui_testing::DragSlider("StartHeightSlider", 0.1f);
    ASSERT_TRUE(Click("StartMode3Btn"));
    ASSERT_TRUE(Click("ResetPositionBtn"));
    EXPECT_EQ(Text("StartModeTxt"), "3");
    EXPECT_EQ(Text("StartHeightTxt"), "10%");
    const Pixels picture = Shoot("practice_manual_pause");
    ASSERT_GT(picture.width, 0);
    // The start point's ring shows through the clear band between the two glass strips.
    const engine::Color ring =
        Around(picture, gm->playerStuff->transform()->position() + Vector3(0, 1.0f, 0));
    EXPECT_GT(ring.r + ring.g, 0.8f) << "the gold ring of the start point";
    // Rows run from the bottom up: the controls above and below stand over dark glass.
    const float band = picture.Brightness(0.1f, 0.3f, 0.9f, 0.49f);
    const float glass = picture.Brightness(0.0f, 0.02f, 0.08f, 0.28f);
    EXPECT_GT(band, glass) << "the course is seen through the band";
    EXPECT_GT(picture.Variety(0.0f, 0.52f, 1.0f, 0.95f), 20u) << "buttons, sliders and the six modes";
}

}  // namespace
}  // namespace run_test
