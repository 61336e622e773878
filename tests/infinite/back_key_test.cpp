// Esc (the back key) in the infinite mode: it pauses a running run and resumes it, leaves the
// game over for the start panel, and from the start panel goes back to the main menu.

#include <gtest/gtest.h>

#include "content/infinite_scene.h"
#include "engine/input.h"
#include "engine/time.h"
#include "infinite/game_manager.h"
#include "infinite_scene_fixture.h"

namespace infinite_test {
namespace {

namespace ui = vantorra::content::infinity_ui;
using engine::Time;

class BackKey : public InfiniteScene {
   protected:
    void Escape() {
        engine::InputSystem::Current().KeyPress(Time::unscaledTime, engine::KeyCode::Escape);
        Frames(1);
    }
};

TEST_F(BackKey, EscPausesARunningRunAndResumesIt) {
    LoadAndStart();
    Seconds(1.0);
    Escape();
    EXPECT_FALSE(gm->isNotPaused);
    EXPECT_TRUE(Shown(ui::kPausedPnl));
    EXPECT_EQ(Time::timeScale, 0.0f);
    Escape();
    EXPECT_TRUE(gm->isNotPaused);
    EXPECT_FALSE(Shown(ui::kPausedPnl));
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(BackKey, EscLeavesTheGameOverAndThenTheStartPanel) {
    LoadAndStart();
    gm->gameOver();
    Frames(1);
    ASSERT_TRUE(Shown(ui::kOverPnl));
    Escape();  // back to the start panel: the scene again
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_TRUE(Shown(ui::kMainMenuPnl));
    Escape();  // from the start panel to the main menu
    Frames(1);
    EXPECT_EQ(world.activeScene(), "MainMenu");
}

}  // namespace
}  // namespace infinite_test
