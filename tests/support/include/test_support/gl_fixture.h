#pragma once
// Tests that draw with the real OpenGL renderer: a hidden window with a GL context shared by the
// tests of one suite (SDL's offscreen EGL driver unless a video driver is chosen already, so no
// display is needed), and the frames read back as pixels.
//
// One rule for a machine where no GL context can be had: every GL test skips with kNoGlContext.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render_system.h"
#include "engine/time.h"
#include "engine/window.h"
#include "engine/world.h"

namespace test_support {

inline constexpr const char* kNoGlContext =
    "no GL context on this machine (SDL's offscreen driver, or the one $SDL_VIDEODRIVER names)";

// A frame read back from a renderer: RGBA8 rows from the bottom up.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    engine::Color At(int x, int y) const;
    // The mean of red, green and blue at (x, y), 0 to 1.
    float Brightness(int x, int y) const;
    // The mean brightness of a box given in fractions of the picture (x0, y0) to (x1, y1).
    float Brightness(float x0, float y0, float x1, float y1) const;
    // How many distinct colours (quantised to 4 bits a channel) a box given in fractions of the
    // picture holds (the whole picture by default): a drawn scene has many, a blank frame one.
    size_t Variety(float x0 = 0.0f, float y0 = 0.0f, float x1 = 1.0f, float y1 = 1.0f) const;
};
// The renderer's last frame (empty for the null renderer).
Pixels ReadPixels(engine::RenderSystem& renderer);

// The folder scene tests write their pictures to, for a look by eye: <build>/screenshots/ (made
// when missing).
std::string ScreenshotFolder();

// A hidden window of `width` x `height` pixels with a GL context; nullptr when none can be had.
std::unique_ptr<engine::Window> OpenGlWindow(int width, int height);

// Base: the fixture the GL suite extends (FrameTest, or a scene fixture derived from it), which
// has a member `engine::World world`. The window is opened once for the suite and engine::Screen
// has the window's size during each test.
template <class Base, int Width, int Height>
class GlFixture : public Base {
   protected:
    static constexpr int kWidth = Width;
    static constexpr int kHeight = Height;

    using Base::Base;

    static void SetUpTestSuite() { window_ = OpenGlWindow(kWidth, kHeight).release(); }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    // A fixture that extends SetUp returns at once when IsSkipped().
    void SetUp() override {
        Base::SetUp();
        if (window_ == nullptr) GTEST_SKIP() << kNoGlContext;
        screenBefore_[0] = engine::Screen::width;
        screenBefore_[1] = engine::Screen::height;
        engine::Screen::width = kWidth;
        engine::Screen::height = kHeight;
    }
    void TearDown() override {
        if (window_ != nullptr) {
            engine::Screen::width = screenBefore_[0];
            engine::Screen::height = screenBefore_[1];
        }
        Base::TearDown();
    }

    // Draws the world with the GL renderer from now on; nullptr (a failure of the test) when the
    // renderer cannot be made.
    engine::RenderSystem* UseGlRenderer() {
        std::unique_ptr<engine::RenderSystem> gl = engine::CreateGlRenderSystem();
        EXPECT_NE(gl, nullptr) << "the GL renderer cannot be made in this context";
        if (!gl) return nullptr;
        return &this->world.template InstallSystem<engine::RenderSystem>(std::move(gl));
    }
    // Back to the null renderer, which draws nothing (simulation without the cost of drawing).
    void UseNullRenderer() {
        this->world.template InstallSystem<engine::RenderSystem>(std::make_unique<engine::RenderSystem>());
    }
    // Runs `frames` frames of `dt` with the GL renderer (so trails and particles have something to
    // show), writes the last to ScreenshotFolder() + name + ".png", returns it and goes back to the
    // null renderer. The simulation otherwise runs undrawn, so scene tests stay quick on a
    // software renderer.
    Pixels Shoot(const std::string& name, int frames = 6, double dt = 1.0 / 60.0) {
        engine::RenderSystem* renderer = UseGlRenderer();
        if (!renderer) return {};
        for (int i = 0; i < frames; ++i) this->world.Step(dt);
        EXPECT_TRUE(renderer->SaveScreenshot(ScreenshotFolder() + name + ".png"));
        Pixels picture = ReadPixels(*renderer);
        UseNullRenderer();
        return picture;
    }

    static inline engine::Window* window_ = nullptr;

   private:
    int screenBefore_[2] = {0, 0};
};

}  // namespace test_support
