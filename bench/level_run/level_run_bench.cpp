// The demo level played headless for 3,000 frames of 1/60 s with scripted taps: a tap every 0.6 s
// at the centre of the screen; a death is answered with the replay button half a second later,
// so the run restarts (the scene reload happens inside the frame that presses the button).
//   build-release/bench/level_run/level_run_bench
// Reported over all runs of 3,000 frames: simulated frames per second of CPU time (of the thread
// that runs the frames), the median, 99th percentile and largest per-frame CPU time, and the
// number of restarts per run.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "content/level_scenes.h"
#include "content/scenes.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/world.h"
#include "play/in_game_manager.h"

namespace {

// CPU time of this thread, in seconds (the simulation runs on one core).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kFrames = 3000;
constexpr double kDt = 1.0 / 60.0;
constexpr double kTapEvery = 0.6;
constexpr double kTapLength = 0.05;
constexpr double kReplayAfter = 0.5;

vantorra::InGameManager* Manager() {
    engine::GameObject* canvas = engine::GameObject::Find("GameCanvas");
    return canvas ? canvas->GetComponent<vantorra::InGameManager>() : nullptr;
}

void BM_DemoLevelRun(benchmark::State& state) {
    const std::string data = (std::filesystem::temp_directory_path() / "vantorra-level-run-bench").string();
    std::filesystem::remove_all(data);
    setenv("VANTORRA_DATA_DIR", data.c_str(), 1);
    engine::paths::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
    engine::Log::SetStderrEnabled(false);
    vantorra::content::RegisterScenes();
    const std::vector<vantorra::content::BuiltInLevel>& levels = vantorra::content::BuiltInLevels();
    if (levels.empty()) {
        state.SkipWithError("no built-in level");
        return;
    }
    const std::string title = levels.front().title;

    std::vector<double> frameSeconds;
    frameSeconds.reserve(static_cast<size_t>(kFrames) * 4);
    double totalSeconds = 0.0;
    long restarts = 0;
    for (auto _ : state) {
        engine::Time::Reset();
        engine::Physics2D::ResetSettings();
        engine::World world;
        world.LoadSceneNow(title);
        engine::InputSystem& input = engine::InputSystem::Current();
        double nextTap = kTapEvery;
        double diedAt = -1.0;
        for (int frame = 0; frame < kFrames; ++frame) {
            const double now = engine::Time::unscaledTime;
            if (now >= nextTap) {
                input.Press(now + 0.001, {270.0f, 480.0f});
                input.Release(now + kTapLength);
                nextTap += kTapEvery;
            }
            const double start = ThreadCpuSeconds();
            world.Step(kDt);
            const double seconds = ThreadCpuSeconds() - start;
            frameSeconds.push_back(seconds);
            totalSeconds += seconds;
            // The player presses replay half a second after a death (between frames, as a tap).
            vantorra::InGameManager* gm = Manager();
            if (gm && gm->isGameOver) {
                if (diedAt < 0.0) diedAt = engine::Time::unscaledTime;
                if (engine::Time::unscaledTime - diedAt >= kReplayAfter) {
                    gm->replayGame();
                    diedAt = -1.0;
                    ++restarts;
                }
            }
        }
    }
    std::sort(frameSeconds.begin(), frameSeconds.end());
    auto percentile = [&](double p) {
        return frameSeconds[std::min(frameSeconds.size() - 1,
                                     static_cast<size_t>(p * static_cast<double>(frameSeconds.size())))];
    };
    state.counters["frames_per_second"] = static_cast<double>(frameSeconds.size()) / totalSeconds;
    state.counters["median_frame_us"] = percentile(0.5) * 1e6;
    state.counters["p99_frame_us"] = percentile(0.99) * 1e6;
    state.counters["max_frame_us"] = frameSeconds.back() * 1e6;
    state.counters["restarts_per_run"] =
        static_cast<double>(restarts) / static_cast<double>(state.iterations());
    engine::Log::SetStderrEnabled(true);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DemoLevelRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
