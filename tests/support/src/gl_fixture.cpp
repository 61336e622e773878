#include "test_support/gl_fixture.h"

#include <stdlib.h>

namespace test_support {

engine::Color Pixels::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1.0f};
}

float Pixels::Brightness(int x, int y) const {
    const engine::Color c = At(x, y);
    return (c.r + c.g + c.b) / 3.0f;
}

Pixels ReadPixels(engine::RenderSystem& renderer) {
    Pixels image;
    image.rgba = renderer.ReadPixels(image.width, image.height);
    return image;
}

std::unique_ptr<engine::Window> OpenGlWindow(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // keeps a driver the caller chose
    engine::WindowOptions options;
    options.hidden = true;
    options.width = width;
    options.height = height;
    options.highDpi = false;
    return engine::Window::Open(options);
}

}  // namespace test_support
