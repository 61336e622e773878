// vantorra: the game.
//   vantorra [--headless] [--scene NAME] [--frames N]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/scenes.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/world.h"

namespace {

struct Options {
    bool headless = false;
    std::string scene;
    long frames = -1;  // -1 = until quit
};

int Usage(const char* message) {
    std::fprintf(stderr, "vantorra: %s\nusage: vantorra [--headless] [--scene NAME] [--frames N]\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--scene") {
            const char* v = value();
            if (!v) return Usage("--scene needs a scene name");
            options.scene = v;
        } else if (arg == "--frames") {
            const char* v = value();
            char* end = nullptr;
            if (!v || (options.frames = std::strtol(v, &end, 10)) < 0 || *end) return Usage("--frames needs a count");
        } else {
            return Usage(("unknown argument " + std::string(arg)).c_str());
        }
    }

    engine::Log::OpenFile(engine::paths::PersistentDataPath() + "vantorra.log");
    vantorra::content::RegisterScenes();
    if (options.scene.empty()) options.scene = vantorra::content::StartSceneName();
    if (!engine::SceneManager::Exists(options.scene)) {
        std::fprintf(stderr, "vantorra: no scene named '%s'\n", options.scene.c_str());
        return 1;
    }

    engine::World world(engine::WorldOptions{.headless = true});
    world.LoadSceneNow(options.scene);
    engine::Log::Info("Running scene '" + options.scene + "'");
    const double dt = 1.0 / 60.0;
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        world.Step(dt);
        if (engine::Application::quitRequested) break;
        if (options.frames < 0 && frame > 600) break;  // no window yet: stop after ten seconds
    }
    engine::Log::Info("Exiting");
    return 0;
}
