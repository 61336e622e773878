#pragma once
// The real scene "MainMenu" headless: a fresh data folder (a first start), the game's scenes
// registered, the random numbers seeded, frames of 1/60 s as the game runs them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/world.h"
#include "test_support/frame_test.h"

namespace vantorra {
class CanvasPreserver;
class MainGameManager;
class ObjectSpawner;
}  // namespace vantorra

namespace menu_test {

inline constexpr double kFrame = 1.0 / 60.0;

class MenuScene : public test_support::FrameTest {
   protected:
    MenuScene();
    ~MenuScene() override;

    // Loads "MainMenu" (the first time, or again) and runs its first frame.
    void Load();
    void Seconds(double s) { world.StepSeconds(s, kFrame); }

    // Presses the named control as a finger would (true when it was clicked), then runs a frame.
    bool Click(std::string_view name);
    // A press of Esc, seen in the next frame.
    void Escape();
    // The named object is active in the hierarchy.
    bool Shown(std::string_view name) const;
    engine::GameObject* Object(std::string_view name) const;

    vantorra::MainGameManager* menu = nullptr;
    vantorra::CanvasPreserver* carrier = nullptr;
    vantorra::ObjectSpawner* spawner = nullptr;
};

}  // namespace menu_test
