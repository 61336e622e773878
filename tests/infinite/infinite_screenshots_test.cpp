// The infinite mode drawn by the real renderer (offscreen, no display needed): the start panel,
// a run at the start speed, a run at the top speed in the zigzag mode, and the game-over panel.
// The pictures are written to <build>/screenshots/ for a look by eye; the checks here are what
// must hold in them.

#include <gtest/gtest.h>

#include <string>

#include "content/infinite_scene.h"
#include "engine/time.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"
#include "infinite_scene_fixture.h"
#include "test_support/gl_fixture.h"

namespace infinite_test {
namespace {

using Picture = test_support::Pixels;

// The infinite mode in a portrait window of the game's size.
class InfiniteScreenshots : public test_support::GlFixture<InfiniteScene, 540, 960> {
   protected:
    Picture Shoot(const std::string& name) { return GlFixture::Shoot(name, 8); }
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
