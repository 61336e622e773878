#pragma once
// The game's window and its frame loop.
//
// Window::Open makes an SDL2 window with an OpenGL 3.3 core context (the renderer keeps to what
// OpenGL ES 3.0 also has) and sets engine::Screen to its drawable size in pixels (high-DPI aware).
// Without a display, SDL's "offscreen" video driver (SDL_VIDEODRIVER=offscreen) gives an EGL
// context with no X server; `UseOffscreenDriverWithoutDisplay` picks it when no display is set.
//
// Desktop conventions the window keeps itself: F11 toggles full screen; with a geometry file its
// size, position and full-screen state are those of the last run (see WindowOptions).

#include <functional>
#include <memory>
#include <optional>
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
    // When set, the window opens with the size, position and full-screen state written to this
    // file when the last window closed, as long as they still fit a display (else centred at
    // the default size); a missing or damaged file counts as none. Written again on closing.
    std::string geometryFile;
};

// The remembered placement of a window (the windowed rectangle, even while full screen).
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};
// The text of a geometry file, and back. Parse gives nothing for a text that is not one, or whose
// sizes are below 160 or above 16384 pixels.
std::string FormatWindowGeometry(const WindowGeometry& geometry);
std::optional<WindowGeometry> ParseWindowGeometry(const std::string& text);

class Window {
   public:
    // nullptr (logged) when SDL video or the GL context cannot be had.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending SDL events: pointer events and the game's keys go to the World's
    // InputSystem, typed text and editing keys (Esc too while a text field has focus) to its
    // EventSystem, size changes to engine::Screen; F11 toggles full screen; closing the window
    // asks the application to quit. Returns false once a quit was asked for.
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

    // Full screen (at the desktop's resolution) on / off; false when the driver refused.
    bool SetFullscreen(bool on);
    bool fullscreen() const;
    // The windowed rectangle (kept while full screen) and the full-screen state.
    WindowGeometry geometry() const;
    // Writes geometry() to the geometry file now (the destructor does too); false when there is
    // no file or it could not be written (logged).
    bool SaveGeometry() const;

   private:
    Window() = default;
    void UpdateSize();
    void RememberWindowedRect();
    SDL_Window* window_ = nullptr;
    std::string geometryFile_;
    WindowGeometry windowed_;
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
