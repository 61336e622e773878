// Esc (the back key) in a level: it pauses the run and resumes it, and answers the question
// before leaving for the menu with "no".

#include <gtest/gtest.h>

#include "content/level_scenes.h"
#include "content/scenes.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "play/in_game_manager.h"
#include "test_support/frame_test.h"

namespace {

using engine::GameObject;
using engine::Time;

// Runs the first built-in level at 60 frames a second, sends Escape through the input system and
// reads the run manager's pause flag and panels a frame later. The steps build on each other: the
// second Escape must resume the run before the question about leaving is opened. Time and physics
// settings are global, so the fixture resets them before and after each test.
class LevelBackKey : public test_support::FrameTest {
   protected:
    LevelBackKey() : FrameTest(1.0 / 60.0) {
        engine::Time::Reset();
        engine::Physics2D::ResetSettings();
        vantorra::content::RegisterScenes();
    }
    ~LevelBackKey() override {
        engine::Physics2D::ResetSettings();
        engine::Time::Reset();
    }
    void Escape() {
        engine::InputSystem::Current().KeyPress(Time::unscaledTime, engine::KeyCode::Escape);
        // The frame lets the scene react to the key before the caller looks at the panels.
        Frames(1);
    }
};

TEST_F(LevelBackKey, EscPausesTheRunResumesItAndSaysNoToLeaving) {
    const auto& levels = vantorra::content::BuiltInLevels();
    ASSERT_FALSE(levels.empty());
    world.LoadSceneNow(levels.front().title);
    world.StepSeconds(1.0, 1.0 / 60.0);
    auto* gm = GameObject::Find("GameCanvas")->GetComponent<vantorra::InGameManager>();
    ASSERT_TRUE(gm->isNotPaused);
    Escape();
    EXPECT_FALSE(gm->isNotPaused);
    EXPECT_TRUE(gm->PausedPnl->activeSelf());
    Escape();
    EXPECT_TRUE(gm->isNotPaused);
    EXPECT_FALSE(gm->PausedPnl->activeSelf());

    gm->HomeBtn();  // the question before leaving
    Frames(1);
    ASSERT_TRUE(gm->AreYouSurePnl->activeSelf());
    Escape();
    EXPECT_FALSE(gm->AreYouSurePnl->activeSelf());
}

}  // namespace
