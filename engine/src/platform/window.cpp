/*
 * Opens the game's SDL window with an OpenGL 3.3 core context and drives the World from it, one
 * step per frame. Window::Open restores the remembered place, and the destructor saves it again
 * before tearing SDL down. Each turn of RunWindowed polls events, steps the World, swaps buffers
 * and then waits for vsync or a timer. PollEvents sends input to the UI or the InputSystem, and a
 * quit request travels through Application::quitRequested, which ends the loop.
 */
#include "engine/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/render_system.h"
#include "engine/time.h"
#include "engine/world.h"
#include "window_internal.h"

namespace engine {

namespace {

// GL drivers are shared objects SDL loads at run time and unloads at shutdown; their allocations
// then look leaked to LeakSanitizer and shutdown pays for the unload. Keeping every loaded object
// resident avoids both.
int PinLoaded(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Zero tells dl_iterate_phdr to go on to the next object; any other value would stop the walk.
    return 0;
}

}  // namespace

// A variable that is set but empty counts as unset.
bool HasDisplay() {
    for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

// An explicit SDL_VIDEODRIVER wins, and the answer is then just whether it names the offscreen
// driver. With no driver and no display the function sets the variable itself, so it has to run
// before SDL's video starts.
bool UseOffscreenDriverWithoutDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return std::string(driver) == "offscreen";
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return false;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window: SDL video does not start: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    auto window = std::unique_ptr<Window>(new Window());
    window->geometryFile_ = options.geometryFile;
    // This checks the place against the connected displays, so it must come after
    // SDL_InitSubSystem.
    const std::optional<WindowGeometry> remembered = RememberedGeometry(options.geometryFile);
    WindowGeometry place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                         false};
    if (remembered) place = *remembered;
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (!window->window_) {
        Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
        // With window_ null the destructor leaves SDL video running, so this path has to shut it
        // down itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        Log::Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    dl_iterate_phdr(PinLoaded, nullptr);
    SDL_StopTextInput();  // only while an input field has focus
    // Gives windowed_ a real rectangle from the start, so closing a window that was never moved
    // still saves a usable place.
    window->RememberWindowedRect();
    // The window is created at its windowed rectangle and only then made full screen, so leaving
    // full screen has a place to return to.
    if (place.fullscreen) window->SetFullscreen(true);
    window->UpdateSize();
    return window;
}

// The order matters: saving asks SDL for the live window's full-screen flag, and the context goes
// before the window it belongs to. Video is shut down only if a window exists, since Open has
// already done so when creation failed.
Window::~Window() {
    if (window_ && context_) SaveGeometry();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The drawable size is in pixels and can exceed the window size on a high-DPI display. The window
// size is the fallback, and both sides are kept at 1 or more so that code dividing by them never
// meets zero.
void Window::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    drawableWidth_ = std::max(w, 1);
    drawableHeight_ = std::max(h, 1);
    Screen::width = drawableWidth_;
    Screen::height = drawableHeight_;
}

bool Window::SetVsync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

bool Window::PollEvents(World& world) { return PollEvents(world, Time::unscaledTime, true); }

bool Window::PollEvents(World& world, double eventTime, bool pointerEvents) {
    EventSystem* ui = world.FindSystem<EventSystem>();
    // Installed once per EventSystem. Open turned text input off, so this hook is what turns it on
    // again for a field.
    if (ui && !ui->textInputHook)
        ui->textInputHook = [](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
                    RememberWindowedRect();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
                break;
            case SDL_TEXTINPUT:
                if (ui) ui->HandleTextInput(e.text.text);
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode sym = e.key.keysym.sym;
                // Key repeats are ignored, or holding F11 would keep flipping the mode.
                if (sym == SDLK_F11 && !e.key.repeat) {
                    SetFullscreen(!fullscreen());
                } else if (ui && ui->focusedField()) {
                    // A text field being edited takes the editing keys; Esc ends the edit only.
                    if (sym == SDLK_BACKSPACE) ui->HandleKey(EventSystem::Key::Backspace);
                    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) ui->HandleKey(EventSystem::Key::Enter);
                    if (sym == SDLK_ESCAPE) ui->HandleKey(EventSystem::Key::Escape);
                } else {
                    world.System<InputSystem>().HandleSdlEvent(e);
                }
                break;
            }
            default:
                if (pointerEvents) world.System<InputSystem>().HandleSdlEvent(e, eventTime);
                break;
        }
    }
    // The flag is read after the queue is drained, so events queued behind a quit are still
    // handled.
    return !Application::quitRequested;
}

int RunWindowed(World& world, Window& window, const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    // vsync records whether the driver accepted it at the start; vsyncOn follows the current state
    // as the target frame rate changes.
    const bool vsync = window.SetVsync(true);
    bool vsyncOn = vsync;
    auto last = Clock::now();
    auto deadline = last;
    int status = 0;
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        auto now = Clock::now();
        double dt = options.fixedTimeStep ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        // A long stall advances the game by a quarter second at most: a 2 s hang gives dt = 0.25.
        // The frameTime hook runs after this, so its result is not limited.
        dt = std::min(dt, 0.25);
        if (options.frameTime) dt = options.frameTime(dt);
        if (!window.PollEvents(world, Time::unscaledTime + dt, !options.ignoreDevicePointers)) break;
        world.Step(dt);
        // With frames = 3 the last frame is number 2. keepRunning is asked after the step, so the
        // frame that ends the run is still drawn and swapped.
        const bool lastFrame = (options.frames >= 0 && frame == options.frames - 1) ||
                               (options.keepRunning && !options.keepRunning());
        if (!options.screenshot.empty() && lastFrame) {
            if (!world.System<RenderSystem>().SaveScreenshot(options.screenshot)) status = 1;
        }
        window.Swap();
        if (Application::quitRequested || lastFrame) break;
        // Pacing: the game's frame rate when set, else vsync (or 60 without it).
        const int target = Application::targetFrameRate;
        // A target frame rate switches vsync off and leaves the pacing to the timer below. If
        // vsync cannot be turned back on, vsyncOn stays false and the timer paces at 60.
        const bool wantVsync = target <= 0 && vsync;
        if (wantVsync != vsyncOn) vsyncOn = window.SetVsync(wantVsync) && wantVsync;
        if (options.fixedTimeStep && options.frames >= 0) continue;  // offscreen runs go flat out
        if (!vsyncOn) {
            auto period = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / (target > 0 ? target : 60)));
            deadline += period;
            auto t = Clock::now();
            // At 50 frames a second the period is 20 ms. A deadline missed by 15 ms is kept, so
            // the next wait is shorter; one missed by 30 ms is reset to now.
            if (deadline < t - period) deadline = t;  // fell behind: do not race to catch up
            if (deadline > t) std::this_thread::sleep_until(deadline);
        } else {
            // Keeps the deadline current while vsync does the waiting, so a later switch to the
            // timer starts from the present.
            deadline = Clock::now();
        }
    }
    return status;
}

}  // namespace engine
