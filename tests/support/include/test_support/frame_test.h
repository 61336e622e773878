#pragma once
// The base of the tests that run a World frame by frame.

#include <gtest/gtest.h>

#include "engine/time.h"
#include "engine/world.h"
#include "test_support/temp_data_dir.h"

namespace test_support {

// One physics step: engine::Time::fixedDeltaTime as the engine starts.
inline constexpr double kPhysicsStep = 0.02;

// A World on a manual clock, in a fresh data folder, with the log buffer cleared: the frame clock
// starts at zero and every frame lasts exactly `frameSeconds` of unscaled time. The default, one
// physics step, runs exactly one fixed step per frame. The clock is reset again afterwards.
class FrameTest : public ::testing::Test {
   protected:
    explicit FrameTest(double frameSeconds = kPhysicsStep, Assets assets = Assets::Shipped);
    ~FrameTest() override;

    // Runs `n` frames.
    void Frames(int n) { world.StepFrames(n, frameSeconds_); }
    // Runs frames until `done` holds (at most `limit`); returns how many ran, or -1.
    template <class Done>
    int FramesUntil(Done&& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (done()) return i;
        }
        return -1;
    }
    // Unscaled seconds since the test began.
    double Now() const { return engine::Time::unscaledTime; }

    TempDataDir data;  // before the World: whatever it stores on its way out lands here
    engine::World world;

   private:
    double frameSeconds_;
};

}  // namespace test_support
