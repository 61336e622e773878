// The mouse wheel and the middle button: SDL events and injected ones, reported per frame beside
// the pointer events (no UI control or input action takes them).
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/player_input.h"
#include "engine/time.h"
#include "engine/world.h"

namespace {

using engine::InputSystem;
using engine::Time;
using engine::Vector2;

TEST(MouseWheel, NotchesCountForTheFrameTheyArriveInAndTheMiddleButtonHolds) {
    engine::World world;
    InputSystem& input = InputSystem::Current();
    engine::PlayerInput actions;
    actions.Enable();

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    EXPECT_TRUE(input.HandleSdlEvent(wheel));
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling turns the other way
    wheel.wheel.y = 1;
    EXPECT_TRUE(input.HandleSdlEvent(wheel));
    SDL_Event middle{};
    middle.type = SDL_MOUSEBUTTONDOWN;
    middle.button.button = SDL_BUTTON_MIDDLE;
    EXPECT_TRUE(input.HandleSdlEvent(middle));
    EXPECT_EQ(input.MouseWheelDelta(), Vector2{});  // nothing before the frame dispatches

    world.Step(1.0 / 60.0);
    EXPECT_EQ(input.MouseWheelDelta(), (Vector2{0.0f, 1.0f}));
    EXPECT_TRUE(input.IsMouseMiddleDown());
    // The middle button is no click and no pointer press.
    EXPECT_FALSE(actions.Gameplay.MouseLeftClick.IsPressed());
    EXPECT_FALSE(actions.Gameplay.MouseRightClick.IsPressed());
    EXPECT_FALSE(input.IsPointerDown(0));

    world.Step(1.0 / 60.0);
    EXPECT_EQ(input.MouseWheelDelta(), Vector2{}) << "a frame without notches";
    EXPECT_TRUE(input.IsMouseMiddleDown());

    // Injected at exact times, they wait for their frame like pointer events.
    input.MouseWheel(Time::unscaledTime + 0.05, {0.0f, -3.0f});
    input.MouseMiddle(Time::unscaledTime + 0.05, false);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(input.MouseWheelDelta(), Vector2{});
    EXPECT_TRUE(input.IsMouseMiddleDown());
    int framesWithNotches = 0;
    for (int frame = 0; frame < 4; ++frame) {
        world.Step(1.0 / 60.0);
        framesWithNotches += input.MouseWheelDelta() == Vector2{0.0f, -3.0f};
    }
    EXPECT_EQ(framesWithNotches, 1);
    EXPECT_FALSE(input.IsMouseMiddleDown());
}

}  // namespace
