#include "shell/frame_rate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

#include "engine/time.h"

namespace vantorra {

namespace {

const auto kProgramStart = std::chrono::steady_clock::now();

int Truncate(float value) {
    if (!std::isfinite(value)) return 0;
    constexpr float kMax = static_cast<float>(std::numeric_limits<int>::max() / 2);
    return static_cast<int>(std::clamp(value, -kMax, kMax));
}

}  // namespace

double FrameRateManager::RealTimeSinceStartup() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
}

void FrameRateManager::SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void FrameRateManager::Start() {
    engine::Application::targetFrameRate = MaxRate;  // the platform loop then runs without vsync
    currentFrameTime = realTime();
    StartCoroutine(Limiter());
}

engine::Routine FrameRateManager::Limiter() {
    for (;;) {
        co_await engine::NextFrame();
        LimitFrame();
    }
}

void FrameRateManager::LimitFrame() {
    // A rate of 0 or less would make the next frame time infinite: the wait would never end.
    if (!(TargetFrameRate > 0.0f)) return;
    currentFrameTime += 1.0 / static_cast<double>(TargetFrameRate);
    const double sleep = currentFrameTime - realTime() - 0.01;
    if (sleep > 0.0) sleepMilliseconds(static_cast<int>(sleep * 1000.0));
    while (realTime() < currentFrameTime) {
    }
}

void FPScounter::Update() {
    // Frames per second of real time: time scale / scaled frame time, which is 1 / unscaled frame
    // time also while the time scale is 0 (no division by zero).
    const float dt = engine::Time::unscaledDeltaTime;
    fps_float = dt > 0.0f ? 1.0f / dt : 0.0f;
    fps = Truncate(fps_float);

    frame_rate.push_back(fps_float);
    while (static_cast<int>(frame_rate.size()) > n_frames_to_track && !frame_rate.empty())
        frame_rate.pop_front();
    fpsAverage = frame_rate.empty() ? 0
                                    : Truncate(std::accumulate(frame_rate.begin(), frame_rate.end(), 0.0f) /
                                               static_cast<float>(frame_rate.size()));

    if (framesCounter > n_frames_to_track) {
        if (engine::Text* label = noText.get()) label->text = "FPS: " + std::to_string(fpsAverage);
        framesCounter = 0;
    }
    ++framesCounter;
}

}  // namespace vantorra
