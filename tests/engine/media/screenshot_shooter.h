#pragma once
// Pictures of a running World drawn by the real renderer, for scene tests: a hidden window with a
// GL context (SDL's offscreen EGL driver unless a video driver is chosen already) shared by a test
// suite, and shots of single frames. The simulation otherwise runs with the null renderer; the GL
// renderer is put in only for the frames that are drawn, so scene tests stay quick on a software
// renderer.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render_system.h"
#include "engine/time.h"
#include "engine/window.h"
#include "engine/world.h"

namespace media_test {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the bottom up

    engine::Color At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1.0f};
    }
    // Mean brightness of a box given in fractions of the picture.
    float Brightness(float x0, float y0, float x1, float y1) const {
        double sum = 0.0;
        int n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++n) {
                const engine::Color c = At(x, y);
                sum += (c.r + c.g + c.b) / 3.0f;
            }
        return n ? static_cast<float>(sum / n) : 0.0f;
    }
    // How many distinct colours (quantised) it has: a drawn scene has many, a blank frame one.
    size_t Variety() const {
        std::vector<bool> seen(4096, false);
        size_t count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const size_t key = (rgba[i] >> 4) << 8 | (rgba[i + 1] >> 4) << 4 | (rgba[i + 2] >> 4);
            if (!seen[key]) seen[key] = true, ++count;
        }
        return count;
    }
};

class ScreenshotShooter {
   public:
    // Opens the suite's window (a portrait phone screen); false when no GL context can be had.
    static bool Open(int width = 540, int height = 960) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowOptions options;
        options.hidden = true;
        options.width = width;
        options.height = height;
        options.highDpi = false;
        window_ = engine::Window::Open(options).release();
        width_ = width;
        height_ = height;
        return window_ != nullptr;
    }
    static void Close() {
        delete window_;
        window_ = nullptr;
    }
    static bool IsOpen() { return window_ != nullptr; }
    // The screen size the scene sees while shots are taken.
    static void UseScreen() {
        engine::Screen::width = width_;
        engine::Screen::height = height_;
    }
    // The folder the pictures go to: <build>/screenshots/.
    static std::string Folder() { return std::string(VANTORRA_BINARY_DIR) + "/screenshots/"; }

    // Runs `frames` frames of `dt` with the GL renderer (so trails and particles have something to
    // show), writes the last as Folder() + name + ".png" and returns it.
    static Picture Shoot(engine::World& world, const std::string& name, int frames = 8,
                         double dt = 1.0 / 60.0) {
        auto gl = engine::CreateGlRenderSystem();
        EXPECT_NE(gl, nullptr);
        if (!gl) return {};
        engine::RenderSystem& renderer = world.InstallSystem<engine::RenderSystem>(std::move(gl));
        for (int i = 0; i < frames; ++i) world.Step(dt);
        EXPECT_TRUE(renderer.SaveScreenshot(Folder() + name + ".png"));
        Picture picture;
        picture.rgba = renderer.ReadPixels(picture.width, picture.height);
        world.InstallSystem<engine::RenderSystem>(std::make_unique<engine::RenderSystem>());
        return picture;
    }

   private:
    static inline engine::Window* window_ = nullptr;
    static inline int width_ = 540, height_ = 960;
};

}  // namespace media_test
