#pragma once
// The game's window and its frame loop.
//
// Window::Open makes an SDL2 window with an OpenGL 3.3 core context (the renderer keeps to what
// OpenGL ES 3.0 also has) and sets engine::Screen to its drawable size in pixels (high-DPI aware).
// Without a display, SDL's "offscreen" video driver (SDL_VIDEODRIVER=offscreen) gives an EGL
// context with no X server; `UseOffscreenDriverWithoutDisplay` picks it when no display is set.

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class World;

struct WindowOptions {
    std::string title = "Vantorra";
    int width = 540;  // logical size; the drawable may be larger on high-DPI screens
    int height = 960;
    bool hidden = false;
    bool resizable = true;
    bool highDpi = true;
};

class Window {
   public:
    // nullptr (logged) when SDL video or the GL context cannot be had.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending SDL events: pointer events go to the World's InputSystem, typed text and
    // editing keys to its EventSystem, size changes to engine::Screen; closing the window asks the
    // application to quit. Returns false once a quit was asked for.
    bool PollEvents(World& world);
    // The same with the pointer events queued at unscaled `eventTime`, or dropped when
    // `pointerEvents` is false (a script is the only input).
    bool PollEvents(World& world, double eventTime, bool pointerEvents);
    void Swap();
    // Vertical sync on / off; false when the driver cannot change it.
    bool SetVsync(bool on);

    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    SDL_Window* handle() const { return window_; }

   private:
    Window() = default;
    void UpdateSize();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableWidth_ = 0, drawableHeight_ = 0;
};

// Sets SDL_VIDEODRIVER=offscreen when neither it nor a display ($DISPLAY / $WAYLAND_DISPLAY) is
// set. Returns true when the offscreen driver is (now) chosen.
bool UseOffscreenDriverWithoutDisplay();

// Whether a window can be shown: a display is set ($DISPLAY or $WAYLAND_DISPLAY), or
// SDL_VIDEODRIVER names the video driver to use (the user's own choice, "offscreen" included).
// Without either, SDL would pick a driver that shows nothing.
bool HasDisplay();

struct RunOptions {
    long frames = -1;            // -1: until the application quits
    std::string screenshot;      // when set: a PNG of the last frame is written there
    bool fixedTimeStep = false;  // frames of exactly 1/60 s instead of measured time
    // When set, called before every frame with the time step the loop chose (measured, at most
    // 0.25 s, or 1/60 s with fixedTimeStep); the frame runs with the returned one instead (the
    // frames of an input script).
    std::function<double(double)> frameTime;
    // When set, called after every frame: false makes that frame the last (its screenshot is
    // written).
    std::function<bool()> keepRunning;
    // The window's mouse and touch events are dropped (an input script is the only input).
    bool ignoreDevicePointers = false;
};

// Runs frames until `options.frames` have run, `keepRunning` says so or the application quits,
// pacing them to Application::targetFrameRate (or the display's refresh with vsync when it is not
// set). The pointer events polled before a frame are queued at that frame's time, so the frame
// dispatches them as it would a script's. Returns 0, or 1 when the screenshot could not be
// written.
int RunWindowed(World& world, Window& window, const RunOptions& options);

}  // namespace engine
