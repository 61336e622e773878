// vantorra: the game.
//   vantorra [--headless] [--scene NAME | --level TITLE | --play PATH.json | --edit NAME] [--frames N]
//   [--screenshot FILE.png] [--input SCRIPT] [--record SCRIPT] [--until-end] [--state-hash]
//   vantorra --help | --version
// --level starts the built-in level of that title; --play starts a level file straight away (a
// copy is played, so the player's own and imported levels stay as they are); --edit opens the own
// level NAME in the editor. Without any of these
// the game opens its first scene (the main menu, or the first built-in level while there is
// no menu).
// Without --headless the game opens a window titled "Vantorra" (540 x 960 on the first run, then
// where it was left; resizable, F11 for full screen) with OpenGL and sound; with no
// display to show it on, it says so and exits 1 (xvfb-run gives one). --headless runs the frames
// with the null renderer and null audio. --screenshot renders offscreen (no display needed) with
// frames of exactly 1/60 s and writes the last frame as a PNG. The scripted-run options (--input,
// --record, --until-end, --state-hash) are described in scripted_run.h.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "content/editor_scene.h"
#include "content/level_scenes.h"
#include "content/scenes.h"
#include "content/services.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/media_systems.h"
#include "engine/paths.h"
#include "engine/render_system.h"
#include "engine/window.h"
#include "engine/world.h"
#include "scripted_run.h"

namespace {

using vantorra::app::ScriptedRun;
using vantorra::app::ScriptedRunOptions;

struct Options {
    bool headless = false;
    std::string scene;
    std::string level;     // --level: a built-in level's title
    std::string playFile;  // --play: a level file
    std::string editName;  // --edit: an own level
    long frames = -1;      // -1 = until quit
    std::string screenshot;
    ScriptedRunOptions scripted;  // --input, --record, --until-end, --state-hash
};

constexpr const char* kUsage =
    "usage: vantorra [--headless] [--scene NAME | --level TITLE | --play PATH.json | --edit NAME]\n"
    "                [--frames N] [--screenshot FILE.png]\n"
    "                [--input SCRIPT] [--record SCRIPT] [--until-end] [--state-hash]\n"
    "       vantorra --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "Starts the game in a window with sound, at the main menu unless a scene or level is chosen.\n"
    "  --scene NAME          start the scene NAME\n"
    "  --level TITLE         start the built-in level of that title\n"
    "  --play PATH.json      play a level file straight away (a copy of it)\n"
    "  --edit NAME           open the own level NAME in the editor\n"
    "  --frames N            stop after N frames\n"
    "  --headless            run the frames without a window, renderer or sound (600 frames unless\n"
    "                        --frames says otherwise)\n"
    "  --screenshot FILE.png render offscreen (no display needed) and write the last frame as a PNG\n"
    "  --input SCRIPT        play the touches and frame times of an input script (the window's own\n"
    "                        mouse and touches are ignored); see docs/file-formats.md\n"
    "  --record SCRIPT       write the run's touches to SCRIPT as an input script when it ends\n"
    "  --until-end           stop when the level run ends and print 'result: complete 100.0%',\n"
    "                        'result: dead P%' or 'result: running P%' (headless: at most 36000\n"
    "                        frames unless --frames says otherwise)\n"
    "  --state-hash          print 'state-hash: ' and the SHA-256 of the simulation's state at the end\n"
    "  --help                show this help\n"
    "  --version             show the version\n"
    "\n"
    "A window needs a display ($DISPLAY or $WAYLAND_DISPLAY); without one, run the game under\n"
    "xvfb-run, or use --headless or --screenshot. Levels, preferences and the log (vantorra.log)\n"
    "are kept in the persistent data folder, or in $VANTORRA_DATA_DIR when it is set.\n";

int Usage(const char* message) {
    std::fprintf(stderr, "vantorra: %s\n%s(vantorra --help explains the options)\n", message, kUsage);
    return 2;
}

int NoDisplay() {
    std::fputs(
        "vantorra: no display found ($DISPLAY and $WAYLAND_DISPLAY are not set), so the game window\n"
        "cannot be shown. Start it on a desktop, or:\n"
        "  xvfb-run -a ./run                               with a virtual display\n"
        "  ./run --headless --scene NAME --frames N        without a window\n"
        "  ./run --screenshot FILE.png                     render one frame offscreen\n",
        stderr);
    return 1;
}

int RunHeadless(const Options& options, ScriptedRun& scripted) {
    engine::World world(engine::WorldOptions{.headless = true});
    engine::CreateMediaSystems(world);
    world.LoadSceneNow(options.scene);
    engine::Log::Info("Running scene '" + options.scene + "' headless");
    scripted.Attach(world);
    // Headless without a count: ten seconds, or until the run ends with --until-end.
    const long frames = options.frames >= 0           ? options.frames
                        : scripted.options().untilEnd ? vantorra::app::kUntilEndFrameLimit
                                                      : 600;
    for (long frame = 0; frame < frames; ++frame) {
        world.Step(scripted.FrameTime(1.0 / 60.0));
        if (engine::Application::quitRequested || !scripted.KeepRunning()) break;
    }
    return scripted.Finish();
}

int RunWindow(const Options& options, ScriptedRun& scripted) {
    const bool offscreen = !options.screenshot.empty();
    if (offscreen) engine::UseOffscreenDriverWithoutDisplay();
    engine::WindowOptions windowOptions;
    windowOptions.hidden = offscreen;
    // The window comes back where the player left it (an offscreen render keeps no place).
    if (!offscreen) windowOptions.geometryFile = engine::paths::PersistentDataPath() + "window.txt";
    auto window = engine::Window::Open(windowOptions);
    if (!window) {
        std::fprintf(stderr,
                     "vantorra: no window could be opened (see the log); --headless runs without one\n");
        return 1;
    }
    // The World goes before the window: its renderer needs the GL context until it is gone.
    engine::World world(engine::WorldOptions{.headless = false});
    auto renderer = engine::CreateGlRenderSystem();
    if (!renderer) {
        std::fprintf(stderr, "vantorra: the OpenGL renderer could not start (see the log)\n");
        return 1;
    }
    world.InstallSystem<engine::RenderSystem>(std::move(renderer));
    if (!offscreen)
        if (auto audio = engine::CreateSdlAudioSystem())
            world.InstallSystem<engine::AudioSystem>(std::move(audio));
    engine::CreateMediaSystems(world);
    world.LoadSceneNow(options.scene);
    engine::Log::Info("Running scene '" + options.scene + "'");
    engine::RunOptions run;
    run.frames = options.frames;
    run.screenshot = options.screenshot;
    run.fixedTimeStep = offscreen;
    scripted.Attach(world);
    run.frameTime = [&scripted](double dt) { return scripted.FrameTime(dt); };
    run.keepRunning = [&scripted] { return scripted.KeepRunning(); };
    run.ignoreDevicePointers = scripted.drivesInput();
    const int status = engine::RunWindowed(world, *window, run);
    const int finished = scripted.Finish();
    return status != 0 ? status : finished;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("vantorra " VANTORRA_VERSION);
            return 0;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--scene") {
            const char* v = value();
            if (!v) return Usage("--scene needs a scene name");
            options.scene = v;
        } else if (arg == "--level") {
            const char* v = value();
            if (!v || !*v) return Usage("--level needs a level title");
            options.level = v;
        } else if (arg == "--play") {
            const char* v = value();
            if (!v || !*v) return Usage("--play needs a level file");
            options.playFile = v;
        } else if (arg == "--edit") {
            const char* v = value();
            if (!v || !*v) return Usage("--edit needs the name of an own level");
            options.editName = v;
        } else if (arg == "--frames") {
            const char* v = value();
            char* end = nullptr;
            if (!v || (options.frames = std::strtol(v, &end, 10)) < 0 || *end)
                return Usage("--frames needs a count");
        } else if (arg == "--screenshot") {
            const char* v = value();
            if (!v || !*v) return Usage("--screenshot needs a file name");
            options.screenshot = v;
        } else if (ScriptedRunOptions::IsOption(arg)) {
            const std::string error = options.scripted.Take(arg, value);
            if (!error.empty()) return Usage(error.c_str());
        } else {
            return Usage(("unknown argument " + std::string(arg)).c_str());
        }
    }
    if (options.headless && !options.screenshot.empty())
        return Usage("--screenshot needs the renderer: drop --headless");
    // A screenshot is of the first frame, or with --until-end of the run's last.
    if (!options.screenshot.empty() && options.frames < 0)
        options.frames = options.scripted.untilEnd ? vantorra::app::kUntilEndFrameLimit : 1;
    if (options.frames == 0 && !options.screenshot.empty())
        return Usage("--screenshot needs at least one frame");
    if (!options.headless && options.screenshot.empty() && !engine::HasDisplay()) return NoDisplay();

    engine::Log::OpenFile(engine::paths::PersistentDataPath() + "vantorra.log");
    vantorra::content::RegisterScenes();
    vantorra::content::InstallPlatformServices();
    if (!options.scene.empty() + !options.level.empty() + !options.playFile.empty() +
            !options.editName.empty() >
        1)
        return Usage("--scene, --level, --play and --edit choose the same thing: give one of them");
    if (!options.level.empty()) {
        if (!vantorra::content::FindBuiltInLevel(options.level)) {
            std::string titles;
            for (const auto& level : vantorra::content::BuiltInLevels())
                titles += (titles.empty() ? "" : ", ") + level.title;
            std::fprintf(stderr, "vantorra: no built-in level is titled '%s' (built-in levels: %s)\n",
                         options.level.c_str(), titles.empty() ? "none" : titles.c_str());
            return 1;
        }
        options.scene = options.level;
    }
    if (!options.playFile.empty()) {
        try {
            options.scene = vantorra::content::PrepareLevelFilePlay(options.playFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vantorra: %s\n", e.what());
            return 1;
        }
    }
    if (!options.editName.empty()) {
        try {
            options.scene = vantorra::content::PrepareEditLevel(options.editName);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vantorra: %s\n", e.what());
            return 1;
        }
    }
    if (options.scene.empty()) options.scene = vantorra::content::StartSceneName();
    if (!engine::SceneManager::Exists(options.scene)) {
        std::fprintf(stderr, "vantorra: no scene named '%s'\n", options.scene.c_str());
        return 1;
    }
    ScriptedRun scripted(options.scripted);
    if (const std::string error = scripted.Prepare(); !error.empty()) {
        std::fprintf(stderr, "vantorra: %s\n", error.c_str());
        return 1;
    }
    int status = options.headless ? RunHeadless(options, scripted) : RunWindow(options, scripted);
    engine::Log::Info("Exiting");
    return status;
}
