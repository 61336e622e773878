#pragma once
// Frame pacing and the frame rate display.

#include <chrono>
#include <deque>
#include <functional>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace vantorra {

// Holds the frame rate at TargetFrameRate: the engine's own cap is lifted (MaxRate, which also
// turns vertical sync off) and a routine at the end of every frame sleeps and then waits actively
// until the next frame's start time on the real clock.
class FrameRateManager : public engine::Component {
    ENGINE_COMPONENT(FrameRateManager)
   public:
    int MaxRate = 9999;
    float TargetFrameRate = 120.0f;  // 0 or less: no limiting
    // Real time at which the next frame may begin. Double precision: a float clock loses the
    // frame step to rounding after hours of play (1/120 s becomes 1/128 s after about 4.5 hours).
    double currentFrameTime = 0.0;

    // Real seconds since the program started, and a sleep of whole milliseconds. Tests replace
    // them with a stepped clock.
    std::function<double()> realTime = RealTimeSinceStartup;
    std::function<void(int)> sleepMilliseconds = SleepMilliseconds;

    void Start() override;
    // The limiter's work for one frame (the routine calls it at the end of every frame).
    void LimitFrame();

    static double RealTimeSinceStartup();
    static void SleepMilliseconds(int milliseconds);

   private:
    engine::Routine Limiter();
};

// Shows the average frame rate of the last frames in `noText` ("FPS: 58"), refreshed every 21
// frames.
class FPScounter : public engine::Component {
    ENGINE_COMPONENT(FPScounter)
   public:
    int fps = 0;  // the last frame's rate
    int fpsAverage = 0;
    int n_frames_to_track = 20;
    std::deque<float> frame_rate;  // the most recent rates, oldest first
    float fps_float = 0.0f;        // the last frame's rate
    engine::Ref<engine::Text> noText;
    int framesCounter = 0;

    void Update() override;
};

}  // namespace vantorra
