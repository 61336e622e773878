// The desktop frame loop: the program's own loop, paced by vsync or by sleeping.

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/render_system.h"
#include "engine/time.h"
#include "engine/window.h"
#include "engine/world.h"

namespace engine {

int RunWindowed(World& world, Window& window, const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    const bool vsync = window.SetVsync(true);
    bool vsyncOn = vsync;
    auto last = Clock::now();
    auto deadline = last;
    int status = 0;
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        auto now = Clock::now();
        double dt = options.fixedTimeStep ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        dt = std::min(dt, 0.25);
        if (options.frameTime) dt = options.frameTime(dt);
        if (!window.PollEvents(world, Time::unscaledTime + dt, !options.ignoreDevicePointers)) break;
        world.Step(dt);
        const bool lastFrame = (options.frames >= 0 && frame == options.frames - 1) ||
                               (options.keepRunning && !options.keepRunning());
        if (!options.screenshot.empty() && lastFrame) {
            if (!world.System<RenderSystem>().SaveScreenshot(options.screenshot)) status = 1;
        }
        window.Swap();
        if (Application::quitRequested || lastFrame) break;
        // Pacing: the game's frame rate when set, else vsync (or 60 without it).
        const int target = Application::targetFrameRate;
        const bool wantVsync = target <= 0 && vsync;
        if (wantVsync != vsyncOn) vsyncOn = window.SetVsync(wantVsync) && wantVsync;
        if (options.fixedTimeStep && options.frames >= 0) continue;  // offscreen runs go flat out
        if (!vsyncOn) {
            auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / (target > 0 ? target : 60)));
            deadline += period;
            auto t = Clock::now();
            if (deadline < t - period) deadline = t;  // fell behind: do not race to catch up
            if (deadline > t) std::this_thread::sleep_until(deadline);
        } else {
            deadline = Clock::now();
        }
    }
    return status;
}

}  // namespace engine
