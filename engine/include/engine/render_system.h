#pragma once
// The render system: draws the frame after everything else ran (EngineSystem::Render).
//
// The default one (what World::System<RenderSystem>() creates, used headless) is the null
// renderer: it draws nothing and costs nothing. The real one draws with OpenGL 3.3 core (the
// subset OpenGL ES 3.0 also has) into the current GL context; install it at start-up with
//   world.InstallSystem<RenderSystem>(CreateGlRenderSystem());
// once a context exists (see engine/window.h).
//
// A frame: every camera (by depth) draws the world into an image of the window's size times
// RenderSettings::renderScale, post-processing (bloom, chromatic aberration) is applied when a
// volume is active and a drawing camera has renderPostProcessing, the image is scaled onto the
// window, and the canvases of the UI are drawn over it at the window's size.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

namespace engine {

class RenderSystem : public EngineSystem {
   public:
    ~RenderSystem() override = default;

    // The running World's render system (the null one unless a real one was installed).
    static RenderSystem& Current() { return World::Current().System<RenderSystem>(); }

    virtual bool isNull() const { return true; }

    struct Stats {
        int drawCalls = 0;
        int quads = 0;
        int chunksDrawn = 0;
        int chunksRebuilt = 0;
        int cameras = 0;
    };
    // Counts of the last frame.
    const Stats& stats() const { return stats_; }

    // The last frame as RGBA8 rows from the bottom up (empty for the null renderer).
    virtual std::vector<uint8_t> ReadPixels(int& width, int& height);
    // Writes the last frame as a PNG; false (logged) when there is none or writing failed.
    bool SaveScreenshot(const std::string& path);

   protected:
    Stats stats_;
};

// The OpenGL renderer for the current context; nullptr (logged) when the context lacks what it
// needs.
std::unique_ptr<RenderSystem> CreateGlRenderSystem();

}  // namespace engine
