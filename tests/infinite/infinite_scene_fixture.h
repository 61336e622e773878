#pragma once
// The real scene "VantorraInfinity" headless: a fresh data folder, the game's scenes registered,
// the infinite mode's random numbers seeded, and frames of 1/60 s as the game runs them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/world.h"
#include "test_support/frame_test.h"

namespace vantorra {
class GameManager;
class ModeController;
class ObjectSpawner;
class PlayerCon;
}  // namespace vantorra

namespace infinite_test {

inline constexpr double kFrame = 1.0 / 60.0;

class InfiniteScene : public test_support::FrameTest {
   protected:
    InfiniteScene();
    ~InfiniteScene() override;

    // Loads the scene and runs its first frame (the start panel waits).
    void Load();
    // Load, then the start button pressed as a finger would.
    void LoadAndStart();

    void Seconds(double s) { world.StepSeconds(s, kFrame); }
    // Runs frames until `seconds` of running (scaled) time have passed.
    void RunningSeconds(double seconds);

    // Presses the named control as a finger would (true when it was clicked).
    bool Click(std::string_view name);
    // A finger tap at a screen point (pixels), held for `hold` seconds.
    void Tap(engine::Vector2 screen, double hold = 0.05);
    // The runner cannot touch anything (its collider off): long runs without deaths.
    void MakeRunnerUntouchable();

    std::string Text(std::string_view objectName) const;
    bool Shown(std::string_view objectName) const;
    engine::Vector3 RunnerPosition() const;
    // Live scene objects (templates left out).
    size_t LiveObjects() const;

    vantorra::GameManager* gm = nullptr;
    vantorra::ObjectSpawner* spawner = nullptr;
    vantorra::ModeController* modes = nullptr;
    engine::GameObject* runner = nullptr;
    vantorra::PlayerCon* pc = nullptr;
};

}  // namespace infinite_test
