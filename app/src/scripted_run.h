#pragma once
// The game's scripted runs: the options --input FILE, --record FILE, --until-end and --state-hash,
// and what they do around the frame loop (headless, offscreen or in a window alike).
//
//   --input FILE   the run's touches and time steps come from the input script FILE
//                  (docs/file-formats.md); the window's own mouse and touches are ignored
//   --record FILE  the run's touches (and the time steps that are not 1/60 s) are written to FILE
//                  in the same format when the run ends
//   --until-end    the run stops when the level run ends (a death outside practice, or the finish)
//                  and prints "result: complete 100.0%", "result: dead P%" or, when it did not end
//                  within --frames, "result: running P%" on standard output; the exit status is 0
//   --state-hash   prints "state-hash: " and the SHA-256 of the simulation's state after the run

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/input_script.h"

namespace engine {
class World;
}

namespace vantorra::app {

// A headless --until-end run without --frames stops after this many frames (ten minutes of play).
inline constexpr long kUntilEndFrameLimit = 36000;
// The seed of the game's random numbers in a run with any of the options below.
inline constexpr uint32_t kScriptedRunSeed = 20240601;

struct ScriptedRunOptions {
    std::string inputFile;
    std::string recordFile;
    bool untilEnd = false;
    bool stateHash = false;

    // True for the four options above.
    static bool IsOption(std::string_view arg);
    // Takes option `arg` (IsOption) with `value()` giving its value when it has one (nullptr when
    // the command line ends). Returns an error message for the usage, or "" when taken.
    std::string Take(std::string_view arg, const std::function<const char*()>& value);
};

class ScriptedRun {
   public:
    explicit ScriptedRun(ScriptedRunOptions options) : options_(std::move(options)) {}
    ~ScriptedRun();

    const ScriptedRunOptions& options() const { return options_; }
    // Any of the four options was given.
    bool active() const {
        return drivesInput() || !options_.recordFile.empty() || options_.untilEnd || options_.stateHash;
    }
    // Before anything runs: reads the input script, refuses a recording into the script itself or
    // into a folder that does not exist, and seeds the game's random numbers (kScriptedRunSeed)
    // when any option is given. Returns an error message for the player, or "" when all is well.
    std::string Prepare();
    // The script replaces the devices' touches.
    bool drivesInput() const { return !options_.inputFile.empty(); }

    // Once the World has loaded its first scene: frame 0 of the run is the next frame.
    void Attach(engine::World& world);
    // Before every frame: the time step to run it with (the script's, else `measuredDt`).
    double FrameTime(double measuredDt);
    // After every frame: false once --until-end sees the level run end.
    bool KeepRunning() const;
    // After the last frame, with the World still there: prints the result line and the digest,
    // writes the recording. Returns 0, or 1 with a message on standard error when --until-end
    // finds no level run or the recording cannot be written.
    int Finish();

   private:
    ScriptedRunOptions options_;
    engine::InputScript script_;
    std::unique_ptr<engine::ScriptedFrames> frames_;
};

}  // namespace vantorra::app
