// The infinite mode played headless for 10 minutes of game time (scaled time: the run speeds up,
// so this is 5 to 10 minutes of frames of 1/60 s) by a scripted player (autopilot.h): it steers
// with real pointer input, and answers a death with the replay button half a second later.
//   build/release/bench/infinite/infinite_bench
// Reported: simulated frames per second of CPU time (of the thread that runs the frames), the
// largest frame, deaths per run, the longest life, and the live scene objects over time (at each
// game minute and the most seen). A second run makes the runner untouchable, so one run lasts the
// whole 10 minutes at the top speed: the scene must not grow with the length of a run.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "autopilot.h"
#include "content/infinite_scene.h"
#include "content/scenes.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/world.h"
#include "infinite/game_manager.h"
#include "infinite/infinite_random.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr double kGameSeconds = 600.0;
constexpr double kDt = 1.0 / 60.0;
constexpr double kReplayAfter = 0.5;

template <class T>
T* On(const char* object) {
    engine::GameObject* go = engine::GameObject::Find(object);
    return go ? go->GetComponent<T>() : nullptr;
}

size_t LiveObjects(const engine::World& world) {
    return static_cast<size_t>(std::count_if(world.objects().begin(), world.objects().end(),
                                             [](const engine::GameObject* go) { return !go->IsTemplate(); }));
}

void Run(benchmark::State& state, bool untouchable) {
    const std::string data = (std::filesystem::temp_directory_path() / "vantorra-infinite-bench").string();
    std::filesystem::remove_all(data);
    setenv("VANTORRA_DATA_DIR", data.c_str(), 1);
    engine::paths::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
    engine::Log::SetStderrEnabled(false);
    vantorra::content::RegisterScenes();

    double cpu = 0.0, longestFrame = 0.0, longestLife = 0.0;
    long frames = 0, deaths = 0;
    size_t mostObjects = 0, mostRoutines = 0;
    std::vector<size_t> perMinute;
    for (auto _ : state) {
        engine::Time::Reset();
        engine::Physics2D::ResetSettings();
        vantorra::InfiniteRandom::InitState(7);
        engine::World world;
        world.LoadSceneNow(vantorra::content::kInfinityScene);
        world.Step(kDt);
        auto* gm = On<vantorra::GameManager>("Canvas");
        auto* spawner = On<vantorra::ObjectSpawner>("ObjectSpawner");
        auto* modes = On<vantorra::ModeController>("ObjectSpawner");
        engine::GameObject* runner = engine::GameObject::Find("Player");
        if (!gm || !spawner || !modes || !runner) {
            state.SkipWithError("the scene lacks its run manager, spawner or runner");
            return;
        }
        auto* pc = runner->GetComponent<vantorra::PlayerCon>();
        if (untouchable) runner->GetComponent<engine::CircleCollider2D>()->SetEnabled(false);
        gm->startGame();
        bench_infinite::Autopilot pilot;
        double diedAt = -1.0, lifeStart = engine::Time::time;
        perMinute.clear();
        while (engine::Time::time < kGameSeconds) {
            if (runner->activeSelf()) pilot.Steer(*pc, *modes, *spawner);
            const double start = ThreadCpuSeconds();
            world.Step(kDt);
            const double seconds = ThreadCpuSeconds() - start;
            cpu += seconds;
            longestFrame = std::max(longestFrame, seconds);
            ++frames;
            const size_t live = LiveObjects(world);
            mostObjects = std::max(mostObjects, live);
            mostRoutines = std::max(mostRoutines, world.RoutineCount());
            if (engine::Time::time >= 60.0 * static_cast<double>(perMinute.size() + 1))
                perMinute.push_back(live);
            // The player presses replay half a second after a death.
            if (!runner->activeSelf()) {
                if (diedAt < 0.0) {
                    diedAt = engine::Time::unscaledTime;
                    longestLife = std::max(longestLife, engine::Time::time - lifeStart);
                    ++deaths;
                    pilot.Lift();
                }
                if (engine::Time::unscaledTime - diedAt >= kReplayAfter) {
                    gm->replayGame();
                    diedAt = -1.0;
                    lifeStart = engine::Time::time;
                }
            }
        }
        longestLife = std::max(longestLife, runner->activeSelf() ? engine::Time::time - lifeStart : 0.0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = static_cast<double>(frames) / cpu;
    state.counters["frames_per_run"] = static_cast<double>(frames) / runs;
    state.counters["max_frame_us"] = longestFrame * 1e6;
    state.counters["deaths_per_run"] = static_cast<double>(deaths) / runs;
    state.counters["longest_life_s"] = longestLife;
    state.counters["max_live_objects"] = static_cast<double>(mostObjects);
    state.counters["max_routines"] = static_cast<double>(mostRoutines);
    for (size_t m = 0; m < perMinute.size(); ++m)
        state.counters["live_objects_min" + std::to_string(m + 1)] = static_cast<double>(perMinute[m]);
    engine::Log::SetStderrEnabled(true);
    std::filesystem::remove_all(data);
}

void BM_InfiniteRunScripted(benchmark::State& state) { Run(state, false); }
void BM_InfiniteRunUntouchable(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_InfiniteRunScripted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InfiniteRunUntouchable)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
