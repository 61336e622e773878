// The demo level drawn by the real renderer (offscreen, no display needed) at three moments: the
// start, during a zoom and colour change, and the completion panel; and a custom level scene
// started without the carrier, which shows why no level runs. The pictures are written to
// <build>/screenshots/ for a look by eye; the checks here are what must hold in them.
//
// The simulation runs with the null renderer; the OpenGL renderer is put in only for the frames
// that are drawn, so the test stays quick on a software renderer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/level_scenes.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "engine/render_system.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_scene_fixture.h"
#include "test_support/gl_fixture.h"

namespace run_test {
namespace {

using test_support::Pixels;

// The run scene in a portrait window of the game's size.
class RunScreenshots : public test_support::GlFixture<RunScene, 540, 960> {
   protected:
    void Seconds(double s) { world.StepSeconds(s, 1.0 / 60.0); }
};

TEST_F(RunScreenshots, TheDemoLevelAtItsStartDuringAZoomAndAtTheFinish) {
    const vantorra::content::BuiltInLevel* demo = vantorra::content::FindBuiltInLevel("Neon Ascent");
    ASSERT_NE(demo, nullptr);
    Load(demo->title);
    Seconds(1.0);
    const Pixels start = Shoot("run_start");
    ASSERT_GT(start.width, 0);
    EXPECT_GT(start.Variety(), 40u) << "walls, spikes, the player and the background are drawn";
    EXPECT_FALSE(gm->isGameOver);

    // Up to the freezer, colour changer and zoomer at 128 to 131, and half a second beyond.
    PlacePlayer({0.0f, 126.0f, 0.0f});
    ASSERT_GE(FramesUntil([&] { return gm->changeZoom && gm->changeColor; }, 200), 0);
    Seconds(0.4);
    const float lens = LensSize();
    EXPECT_GT(lens, gm->defaultZoom + 0.2f);
    EXPECT_TRUE(gm->changeColor);
    const Pixels zoom = Shoot("run_zoom_colour");
    EXPECT_GT(zoom.Variety(), 40u);

    // Just below the finish line, then the completion panel counted up to 100 %.
    PlacePlayer({0.0f, 428.0f, 0.0f});
    ASSERT_GE(FramesUntil([&] { return gm->isGameFinished; }, 400), 0);
    Seconds(2.7);
    EXPECT_EQ(Text("CompleteProgressTxt"), "100%");
    const Pixels done = Shoot("run_complete");
    // The panel's dark glass covers the middle of the view.
    EXPECT_LT(done.Brightness(0.2f, 0.3f, 0.8f, 0.45f), start.Brightness(0.2f, 0.3f, 0.8f, 0.45f) + 0.02f);
    EXPECT_GT(done.Variety(), 10u) << "title, bar and buttons";
}

TEST_F(RunScreenshots, ALevelSceneWithoutACarrierShowsWhyItDoesNotStart) {
    Load(vantorra::content::kCustomLevelScene);
    ASSERT_TRUE(gm->levelMissing());
    const Pixels picture = Shoot("run_no_level");
    ASSERT_GT(picture.width, 0);
    // Rows run from the bottom up: the title sits a quarter from the top, over dark glass.
    const float title = picture.Brightness(0.05f, 0.75f, 0.95f, 0.79f);
    const float below = picture.Brightness(0.05f, 0.1f, 0.95f, 0.4f);
    EXPECT_GT(title, below + 0.05f) << "the title stands out: " << title << " against " << below;
    EXPECT_GT(picture.Variety(), 10u) << "title, message and the menu button";
}

}  // namespace
}  // namespace run_test
