// The window's pointer events as the frame loop polls them: stamped with the time of the frame
// that dispatches them, or dropped while an input script is the only input.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/input.h"
#include "engine/player_input.h"
#include "engine/time.h"
#include "engine/window.h"
#include "test_support/frame_test.h"
#include "test_support/gl_fixture.h"

namespace {

class WindowEvents : public test_support::GlFixture<test_support::FrameTest, 120, 200> {
   protected:
    WindowEvents() : GlFixture(1.0 / 60.0) {}

    static void PushMouseButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window_->handle());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowEvents, PolledPointerEventsTakeTheTimeTheyAreGivenOrAreDropped) {
    if (IsSkipped()) return;
    engine::PlayerInput input;
    input.Enable();
    std::vector<double> pressTimes, durations;
    input.Gameplay.MouseLeftClick.started.Add([&](const engine::InputAction::CallbackContext& ctx) {
        if (ctx.interaction == engine::InputInteraction::Tap) pressTimes.push_back(ctx.time);
    });
    input.Gameplay.MouseLeftClick.performed.Add(
        [&](const engine::InputAction::CallbackContext& ctx) { durations.push_back(ctx.duration()); });
    Frames(2);

    // Polled before a frame of 0.05 s: the press has the time that frame will have.
    const double frameTime = Now() + 0.05;
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    ASSERT_TRUE(window_->PollEvents(world, frameTime, true));
    world.Step(0.05);
    ASSERT_EQ(pressTimes.size(), 1u);
    EXPECT_DOUBLE_EQ(pressTimes[0], frameTime);
    // The release three frames of 0.02 s later lasts exactly those frames.
    world.StepFrames(2, 0.02);
    PushMouseButton(SDL_MOUSEBUTTONUP, 10, 20);
    ASSERT_TRUE(window_->PollEvents(world, Now() + 0.02, true));
    world.Step(0.02);
    ASSERT_EQ(durations.size(), 1u);
    EXPECT_NEAR(durations[0], 0.06, 1e-9);

    // While a script drives the input the window's own presses never reach the game.
    PushMouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    ASSERT_TRUE(window_->PollEvents(world, Now() + 0.02, false));
    Frames(3);
    EXPECT_EQ(pressTimes.size(), 1u);
    EXPECT_FALSE(engine::InputSystem::Current().IsPointerDown());
}

}  // namespace
