// vantorra in a browser page: the web build's entry. A page has no command line: the game opens
// its start scene on the page's canvas (WebGL 2, touch and mouse through SDL2's Emscripten back
// end, Web Audio) and keeps its persistent data folder in the browser's storage (IndexedDB,
// mounted and read before main runs). main returns after the first scene is loaded; the browser
// then calls the frames, so the World and the window live for as long as the page.
#include <cstdio>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "content/services.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/media_systems.h"
#include "engine/paths.h"
#include "engine/render_system.h"
#include "engine/window.h"
#include "engine/world.h"

int main() {
    engine::Log::OpenFile(engine::paths::PersistentDataPath() + "vantorra.log");
    vantorra::content::RegisterScenes();
    vantorra::content::InstallPlatformServices();
    const std::string scene = vantorra::content::StartSceneName();

    engine::WindowOptions windowOptions;  // the page's style sizes the canvas to the screen
    std::unique_ptr<engine::Window> window = engine::Window::Open(windowOptions);
    if (!window) {
        std::fprintf(stderr, "vantorra: the page has no WebGL 2 (see the log)\n");
        return 1;
    }
    auto world = std::make_unique<engine::World>(engine::WorldOptions{.headless = false});
    auto renderer = engine::CreateGlRenderSystem();
    if (!renderer) {
        std::fprintf(stderr, "vantorra: the WebGL renderer could not start (see the log)\n");
        return 1;
    }
    world->InstallSystem<engine::RenderSystem>(std::move(renderer));
    if (auto audio = engine::CreateSdlAudioSystem())
        world->InstallSystem<engine::AudioSystem>(std::move(audio));
    engine::CreateMediaSystems(*world);
    world->LoadSceneNow(scene);
    engine::Log::Info("Running scene '" + scene + "'");
    // Kept for the page's life: the frames run after main has returned.
    return engine::RunWindowed(*world.release(), *window.release(), engine::RunOptions{});
}
