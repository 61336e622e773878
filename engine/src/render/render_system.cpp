/*
 * Writes what ReadPixels returns to a PNG file; the ReadPixels here yields an empty, zero-sized
 * image, which SaveScreenshot takes as no frame and reports as a failure.
 */
#include "engine/render_system.h"

#include "engine/log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

std::vector<uint8_t> RenderSystem::ReadPixels(int& width, int& height) {
    width = height = 0;
    return {};
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = ReadPixels(w, h);
    if (pixels.empty()) {
        Log::Error("Screenshot: no frame was rendered (is the renderer headless?)");
        return false;
    }
    // PNG rows run top-down; ours bottom-up.
    stbi_flip_vertically_on_write(1);
    // Four bytes per pixel without padding, so each row is w * 4 bytes long.
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
        Log::Error("Screenshot: could not write " + path);
        return false;
    }
    Log::Info("Screenshot written: " + path);
    return true;
}

}  // namespace engine
