// The remembered size, position and full-screen state of the game's window.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/window.h"
#include "window_internal.h"

namespace engine {

namespace {

// Must match the file's first line exactly; a file with any other header is treated as damaged.
constexpr const char* kHeader = "vantorra-window 1";
// Both limits are inclusive and apply to width and height alike.
constexpr int kMinSide = 160;
constexpr int kMaxSide = 16384;
// How much of the window must lie on a display for the remembered place to count: enough to
// grab its title bar and move it.
constexpr int kMinVisible = 64;

// The overlap must be large enough on one single display; parts on two displays are not added up.
// On a 1920-wide display at x = 0, a window at x = 1856 shows 64 columns and passes, while one at
// x = 1857 shows 63 and fails.
bool OnSomeDisplay(const WindowGeometry& g) {
    const SDL_Rect window{g.x, g.y, g.width, g.height};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect display, overlap;
        if (SDL_GetDisplayBounds(i, &display) != 0) continue;
        if (SDL_IntersectRect(&window, &display, &overlap) && overlap.w >= kMinVisible &&
            overlap.h >= kMinVisible)
            return true;
    }
    return false;
}

}  // namespace

// ParseWindowGeometry reads this back. A 1280 by 720 window at (100, 80) gives the second line
// "100 80 1280 720 0".
std::string FormatWindowGeometry(const WindowGeometry& g) {
    std::ostringstream out;
    out << kHeader << "\n"
        << g.x << " " << g.y << " " << g.width << " " << g.height << " " << (g.fullscreen ? 1 : 0) << "\n";
    return out.str();
}

std::optional<WindowGeometry> ParseWindowGeometry(const std::string& text) {
    std::istringstream in(text);
    std::string header;
    if (!std::getline(in, header) || header != kHeader) return std::nullopt;
    WindowGeometry g;
    int fullscreen = 0;
    if (!(in >> g.x >> g.y >> g.width >> g.height >> fullscreen)) return std::nullopt;
    std::string rest;
    // Anything but white space after the fifth number rejects the file.
    if (in >> rest) return std::nullopt;
    if (g.width < kMinSide || g.height < kMinSide || g.width > kMaxSide || g.height > kMaxSide)
        return std::nullopt;
    // Read as an int so that a value such as 2 is refused instead of counting as true.
    if (fullscreen != 0 && fullscreen != 1) return std::nullopt;
    g.fullscreen = fullscreen == 1;
    return g;
}

std::optional<WindowGeometry> RememberedGeometry(const std::string& file) {
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;  // the first run
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<WindowGeometry> g = ParseWindowGeometry(text.str());
    if (!g) {
        Log::Warning("Window: the remembered window place in " + file +
                     " is damaged; the window opens centred");
        return std::nullopt;
    }
    if (!OnSomeDisplay(*g)) {
        Log::Info("Window: the remembered window place lies off every display; the window opens centred");
        return std::nullopt;
    }
    return g;
}

// Writes a temporary file and renames it over the old one, so a failed write leaves the previous
// geometry in place. The inner block closes the stream before the rename.
bool Window::SaveGeometry() const {
    if (geometryFile_.empty() || !window_) return false;
    const std::string tmp = geometryFile_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << FormatWindowGeometry(geometry());
        if (!out.flush()) {
            Log::Warning("Window: cannot write " + tmp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, geometryFile_, ec);
    if (ec) {
        Log::Warning("Window: cannot write " + geometryFile_ + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// Pairs the last windowed rectangle with the current mode, so a game closed in full screen still
// remembers its windowed size.
WindowGeometry Window::geometry() const {
    WindowGeometry g = windowed_;
    g.fullscreen = fullscreen();
    return g;
}

// Full-screen, minimized and maximized windows leave windowed_ untouched, because their rectangle
// is not the one to restore.
void Window::RememberWindowedRect() {
    if (!window_ || fullscreen()) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

bool Window::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test covers both full-screen modes.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::SetFullscreen(bool on) {
    if (!window_) return false;
    RememberWindowedRect();  // while full screen it keeps the rectangle from before
    // The desktop variant covers the screen at its current resolution without changing the display
    // mode.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Window: full screen cannot change: ") + SDL_GetError());
        return false;
    }
    // Updates Screen at once instead of waiting for the resize event.
    UpdateSize();
    return true;
}

}  // namespace engine
