#pragma once
// A hidden window with a real GL context (SDL's offscreen EGL driver unless a video driver is
// chosen already), shared by the tests of one suite, and a World drawn by the GL renderer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render_system.h"
#include "engine/time.h"
#include "engine/window.h"
#include "engine/world.h"

namespace media_test {

class GlTest : public ::testing::Test {
   protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 200;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowOptions options;
        options.hidden = true;
        options.width = kWidth;
        options.height = kHeight;
        options.highDpi = false;
        window_ = engine::Window::Open(options).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no GL context (SDL offscreen driver)";
        engine::Screen::width = kWidth;
        engine::Screen::height = kHeight;
        world = std::make_unique<engine::World>(engine::WorldOptions{.headless = false});
        auto gl = engine::CreateGlRenderSystem();
        ASSERT_NE(gl, nullptr);
        renderer = &world->InstallSystem<engine::RenderSystem>(std::move(gl));
    }
    void TearDown() override { world.reset(); }

    struct Pixels {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        engine::Color At(int x, int y) const {
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1.0f};
        }
        float Brightness(int x, int y) const {
            engine::Color c = At(x, y);
            return (c.r + c.g + c.b) / 3.0f;
        }
    };
    // Runs a frame and reads it back.
    Pixels Frame() {
        world->Step(1.0 / 60.0);
        Pixels image;
        image.pixels = renderer->ReadPixels(image.width, image.height);
        return image;
    }

    static inline engine::Window* window_ = nullptr;
    std::unique_ptr<engine::World> world;
    engine::RenderSystem* renderer = nullptr;
};

}  // namespace media_test
