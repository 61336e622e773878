#pragma once
// How a level run stands, as a scripted run reports it at its end, and the digest of the
// simulation's state that pins a run down (the same level file, input script and build give the
// same digest, headless, offscreen or in a window).

#include <optional>
#include <string>

namespace vantorra {

struct RunOutcome {
    enum class End {
        Running,   // neither of the two below (a practice death does not end a run)
        Complete,  // the player reached the finish line
        Dead,      // the player died outside practice: the run is over
    };
    End end = End::Running;
    // The run's progress in percent (InGameManager::currentProgress; 100 for a completed run).
    float progress = 0.0f;
};

// The level run of the running World's scene (its InGameManager), or nullopt when the scene has
// none. A run that reached the finish line counts as complete even if the player died after it.
std::optional<RunOutcome> CurrentRunOutcome();

// The line other programs read: "result: complete 100.0%", "result: dead 36.9%" or
// "result: running 12.5%", the progress with one decimal ("-0.0" is written "0.0"). No newline.
std::string RunResultLine(const RunOutcome& outcome);

// The simulation's state, one item a line, floats as exact hexadecimal text: the scene, the
// player's position and whether it is active, its control mode and teleport, the run's flags
// (finished, game over, paused, practice, time frozen) and its progress. A scene without a level
// run says so ("run none").
std::string SimulationStateText();
// The SHA-256 of SimulationStateText() as 64 hexadecimal digits.
std::string SimulationStateHash();

}  // namespace vantorra
