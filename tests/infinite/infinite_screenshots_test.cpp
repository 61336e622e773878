// The infinite mode drawn by the real renderer (offscreen, no display needed): the start panel,
// a run at the start speed, a run at the top speed in the zigzag mode, and the game-over panel.
// The pictures are written to <build>/screenshots/ for a look by eye; the checks here are what
// must hold in them.
//
// The simulation runs with the null renderer; the OpenGL renderer is put in only for the frames
// that are drawn, so the test stays quick on a software renderer.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/infinite_scene.h"
#include "engine/render_system.h"
#include "engine/time.h"
#include "engine/window.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"
#include "infinite_scene_fixture.h"

namespace infinite_test {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the bottom up
    // How many distinct colours (quantised) it has: a drawn scene has many, a blank frame one.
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

class InfiniteScreenshots : public InfiniteScene {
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
        for (int i = 0; i < 8; ++i) world.Step(kFrame);
        EXPECT_TRUE(renderer.SaveScreenshot(Folder() + name + ".png"));
        Picture picture;
        picture.rgba = renderer.ReadPixels(picture.width, picture.height);
        world.InstallSystem<engine::RenderSystem>(std::make_unique<engine::RenderSystem>());
        return picture;
    }

    static inline engine::Window* window_ = nullptr;
};

TEST_F(InfiniteScreenshots, TheStartPanelARunAtBothEndsOfTheSpeedAndTheGameOver) {
    namespace ui = vantorra::content::infinity_ui;
    Load();
    const Picture start = Shoot("infinite_start");
    ASSERT_GT(start.width, 0);
    EXPECT_GT(start.Variety(), 30u) << "title, buttons, walls and the backdrop are drawn";

    // The start speed, the finger steering: patterns come down the view.
    MakeRunnerUntouchable();
    ASSERT_TRUE(Click(ui::kStartBtn));
    RunningSeconds(6.0);
    const Picture low = Shoot("infinite_low_speed");
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_GT(low.Variety(), 30u);

    // The top speed, in the zigzag mode with the palette its switcher drew; taps keep the runner
    // off the side walls.
    RunningSeconds(150.0);
    ASSERT_FLOAT_EQ(engine::Time::timeScale, 2.0000002f);
    modes->gameMode = 2;
    modes->changeConMode();
    while (gm->randomColor == 1) gm->ChangeCol();
    const double until = engine::Time::time + 12.0;
    while (engine::Time::time < until) {
        const float x = RunnerPosition().x;
        if ((x > 5.0f && !pc->movingLeft) || (x < -5.0f && pc->movingLeft))
            Tap({270.0f, 300.0f}, 0.02);
        else
            Frames(1);
    }
    const Picture top = Shoot("infinite_top_speed");
    EXPECT_GT(top.Variety(), 30u);

    gm->gameOver();
    pc->Die();
    Seconds(0.3);
    const Picture over = Shoot("infinite_game_over");
    EXPECT_TRUE(Shown(ui::kOverPnl));
    EXPECT_GT(over.Variety(), 10u) << "title, score and buttons";
}

}  // namespace
}  // namespace infinite_test
