// The demo level drawn by the real renderer (offscreen, no display needed) at three moments: the
// start, during a zoom and colour change, and the completion panel. The pictures are written to
// <build>/screenshots/ for a look by eye; the checks here are what must hold in them.
//
// The simulation runs with the null renderer; the OpenGL renderer is put in only for the frames
// that are drawn, so the test stays quick on a software renderer.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/level_scenes.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "engine/render_system.h"
#include "engine/time.h"
#include "engine/window.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_scene_fixture.h"

namespace run_test {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the bottom up
    engine::Color At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1.0f};
    }
    // Mean brightness of a box given in fractions of the picture.
    float Brightness(float x0, float y0, float x1, float y1) const {
        double sum = 0.0;
        int n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++n) {
                const engine::Color c = At(x, y);
                sum += (c.r + c.g + c.b) / 3.0f;
            }
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
    // How many distinct colours (quantised) it has: a drawn level has many, a blank frame one.
    size_t Variety() const {
        std::vector<bool> seen(4096, false);
        size_t count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const size_t key = (rgba[i] >> 4) << 8 | (rgba[i + 1] >> 4) << 4 | (rgba[i + 2] >> 4);
            if (!seen[key]) seen[key] = true, ++count;
        }
        return count;
    }
};

class RunScreenshots : public RunScene {
   protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowOptions options;
        options.hidden = true;
        options.width = 540;
        options.height = 960;
        options.highDpi = false;
        window_ = engine::Window::Open(options).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context (SDL offscreen driver)";
        engine::Screen::width = 540;
        engine::Screen::height = 960;
        std::filesystem::create_directories(Folder());
    }

    static std::string Folder() { return std::string(VANTORRA_BINARY_DIR) + "/screenshots/"; }

    // Draws the current state with the real renderer and writes `name`.png.
    Picture Shoot(const std::string& name) {
        auto gl = engine::CreateGlRenderSystem();
        EXPECT_NE(gl, nullptr);
        if (!gl) return {};
        engine::RenderSystem& renderer = world.InstallSystem<engine::RenderSystem>(std::move(gl));
        // A few frames so trails and particles have something to show.
        for (int i = 0; i < 6; ++i) world.Step(1.0 / 60.0);
        EXPECT_TRUE(renderer.SaveScreenshot(Folder() + name + ".png"));
        Picture picture;
        picture.rgba = renderer.ReadPixels(picture.width, picture.height);
        world.InstallSystem<engine::RenderSystem>(std::make_unique<engine::RenderSystem>());
        return picture;
    }
    void Seconds(double s) { world.StepSeconds(s, 1.0 / 60.0); }

    static inline engine::Window* window_ = nullptr;
};

TEST_F(RunScreenshots, TheDemoLevelAtItsStartDuringAZoomAndAtTheFinish) {
    const vantorra::content::BuiltInLevel* demo = vantorra::content::FindBuiltInLevel("Neon Ascent");
    ASSERT_NE(demo, nullptr);
    Load(demo->title);
    Seconds(1.0);
    const Picture start = Shoot("run_start");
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
    const Picture zoom = Shoot("run_zoom_colour");
    EXPECT_GT(zoom.Variety(), 40u);

    // Just below the finish line, then the completion panel counted up to 100 %.
    PlacePlayer({0.0f, 428.0f, 0.0f});
    ASSERT_GE(FramesUntil([&] { return gm->isGameFinished; }, 400), 0);
    Seconds(2.7);
    EXPECT_EQ(Text("CompleteProgressTxt"), "100%");
    const Picture done = Shoot("run_complete");
    // The panel's dark glass covers the middle of the view.
    EXPECT_LT(done.Brightness(0.2f, 0.3f, 0.8f, 0.45f), start.Brightness(0.2f, 0.3f, 0.8f, 0.45f) + 0.02f);
    EXPECT_GT(done.Variety(), 10u) << "title, bar and buttons";
}

}  // namespace
}  // namespace run_test
