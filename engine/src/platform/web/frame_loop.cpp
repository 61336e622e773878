// The web frame loop: the browser calls one frame per display refresh (requestAnimationFrame);
// the program's own loop would freeze the page.

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/window.h"
#include "engine/world.h"
#include "posted_calls.h"

namespace engine {
namespace {

// The page (and its test) reads how far the game got: frames drawn, and when the first was.
// clang-format off
EM_JS(void, vantorra_frame_drawn, (double frames, double stepMs), {
    Module.vantorraFrames = frames;
    // The game's own work per frame (input, physics, update, drawing calls), a running mean.
    Module.vantorraStepMs = frames === 1 ? stepMs : Module.vantorraStepMs * 0.95 + stepMs * 0.05;
    if (frames === 1) {
        Module.vantorraFirstFrameMs = performance.now();
        console.log('Vantorra: first frame drawn ' + Math.round(performance.now()) +
                    ' ms after the page began');
    }
});
// clang-format on

// The scene shown, for the page and its test: published when it changes.
// clang-format off
EM_JS(void, vantorra_scene_shown, (const char* name), {
    Module.vantorraScene = UTF8ToString(name);
    console.log("Vantorra: scene '" + Module.vantorraScene + "' is running");
});
// clang-format on

struct Loop {
    World* world = nullptr;
    Window* window = nullptr;
    RunOptions options;
    std::chrono::steady_clock::time_point last;
    long frame = 0;
    int interval = 1;  // display refreshes per frame
    std::string scene;
};

void Frame(void* argument) {
    auto& loop = *static_cast<Loop*>(argument);
    const auto now = std::chrono::steady_clock::now();
    double dt =
        loop.options.fixedTimeStep ? 1.0 / 60.0 : std::chrono::duration<double>(now - loop.last).count();
    loop.last = now;
    dt = std::min(dt, 0.25);
    if (loop.options.frameTime) dt = loop.options.frameTime(dt);
    // The frame's pointer events are stamped with the time the frame steps to, as on the desktop.
    if (!loop.window->PollEvents(*loop.world, Time::unscaledTime + dt, !loop.options.ignoreDevicePointers) ||
        (loop.options.frames >= 0 && loop.frame >= loop.options.frames) ||
        (loop.options.keepRunning && !loop.options.keepRunning())) {
        emscripten_cancel_main_loop();
        Log::Info("Frame loop ended");
        return;
    }
    platform::web::RunPostedCalls();
    loop.world->Step(dt);
    const double stepMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count();
    if (SceneManager::GetActiveSceneName() != loop.scene) {
        loop.scene = SceneManager::GetActiveSceneName();
        vantorra_scene_shown(loop.scene.c_str());
    }
    vantorra_frame_drawn(static_cast<double>(loop.frame + 1), stepMs);
    ++loop.frame;
    // The game's frame rate, as whole display refreshes (a 60 Hz display assumed).
    const int target = Application::targetFrameRate;
    const int interval = target > 0 && target < 60 ? std::max(1, (60 + target / 2) / target) : 1;
    if (interval != loop.interval) {
        loop.interval = interval;
        emscripten_set_main_loop_timing(EM_TIMING_RAF, interval);
    }
}

}  // namespace

int RunWindowed(World& world, Window& window, const RunOptions& options) {
    // The loop outlives this call's frame: the browser calls Frame after main has returned.
    static Loop loop;
    loop.world = &world;
    loop.window = &window;
    loop.options = options;
    loop.last = std::chrono::steady_clock::now();
    emscripten_set_main_loop_arg(&Frame, &loop, 0, 0);
    return 0;
}

}  // namespace engine
