/*
 * Opens a hidden window for rendering tests and measures the pixels read back from a renderer.
 * ReadPixels fills a Pixels with four bytes per pixel, row by row, and the brightness and variety
 * helpers then sum up regions of it. Regions are given as fractions of the width and height, so
 * one check can serve several image sizes.
 */
#include "test_support/gl_fixture.h"

#include <stdlib.h>

#include <filesystem>

namespace test_support {

engine::Color Pixels::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1.0f};
}

float Pixels::Brightness(int x, int y) const {
    const engine::Color c = At(x, y);
    return (c.r + c.g + c.b) / 3.0f;
}

// The end edges are excluded: with width 200, x0 0.25 and x1 0.5 cover columns 50 to 99. A region
// without pixels gives 0 instead of dividing by zero.
float Pixels::Brightness(float x0, float y0, float x1, float y1) const {
    double sum = 0.0;
    int n = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++n)
            sum += Brightness(x, y);
    return n ? static_cast<float>(sum / n) : 0.0f;
}

size_t Pixels::Variety(float x0, float y0, float x1, float y1) const {
    std::vector<bool> seen(4096, false);
    size_t count = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            // Keeps the top four bits of each channel, so there are 4096 possible keys and close
            // shades can share one: 255, 128, 0 gives 15 << 8 | 8 << 4 | 0 = 3968.
            const size_t key = (rgba[i] >> 4) << 8 | (rgba[i + 1] >> 4) << 4 | (rgba[i + 2] >> 4);
            if (!seen[key]) seen[key] = true, ++count;
        }
    return count;
}

std::string ScreenshotFolder() {
    const std::string folder = std::string(VANTORRA_BINARY_DIR) + "/screenshots/";
    std::filesystem::create_directories(folder);
    return folder;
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
