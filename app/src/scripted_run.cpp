/*
 * Carries a scripted run from its options to its exit status. Prepare checks the file names and
 * fills script_, Attach hands that script to a new frames_ bound to the loaded World, FrameTime
 * and KeepRunning work around each frame, and Finish reports and saves. Prepare therefore has to
 * come before Attach, and Finish has to run while the World still exists.
 */
#include "scripted_run.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/world.h"
#include "infinite/infinite_random.h"
#include "play/run_outcome.h"

namespace vantorra::app {

bool ScriptedRunOptions::IsOption(std::string_view arg) {
    return arg == "--input" || arg == "--record" || arg == "--until-end" || arg == "--state-hash";
}

std::string ScriptedRunOptions::Take(std::string_view arg, const std::function<const char*()>& value) {
    if (arg == "--until-end") {
        untilEnd = true;
    } else if (arg == "--state-hash") {
        stateHash = true;
    } else {
        // Asked for only here, because the callback may step past an argument: calling it for
        // --until-end would swallow the option that follows.
        const char* v = value();
        if (!v || !*v) return std::string(arg) + " needs a file name";
        (arg == "--input" ? inputFile : recordFile) = v;
    }
    return "";
}

ScriptedRun::~ScriptedRun() = default;

std::string ScriptedRun::Prepare() {
    namespace fs = std::filesystem;
    if (!options_.recordFile.empty()) {
        std::error_code ec;
        // Compares the files the paths lead to, not their spelling. A recording that does not
        // exist yet only sets ec and gives false, so it passes.
        if (!options_.inputFile.empty() && fs::equivalent(options_.inputFile, options_.recordFile, ec))
            return "--record " + options_.recordFile + " would write over the input script it plays";
        // A bare name such as run.txt has an empty parent path; made absolute first, it yields the
        // current folder.
        const fs::path folder = fs::absolute(options_.recordFile, ec).parent_path();
        if (ec || !fs::is_directory(folder, ec))
            return "--record " + options_.recordFile + ": the folder " + folder.string() + " does not exist";
        if (fs::is_directory(options_.recordFile, ec))
            return "--record " + options_.recordFile + " is a folder";
    }
    if (!options_.inputFile.empty()) {
        try {
            script_ = engine::ReadInputScriptFile(options_.inputFile);
        } catch (const engine::InputScriptError& e) {
            return e.what();
        }
    }
    // The game's one source of chance (the infinite mode's patterns, offsets and palettes) starts
    // the same way in every scripted run, before the first scene is built, so a run repeats and a
    // recorded one replays.
    if (active()) InfiniteRandom::InitState(kScriptedRunSeed);
    return "";
}

void ScriptedRun::Attach(engine::World& world) {
    // With only --until-end or --state-hash, frames_ stays null and FrameTime passes the measured
    // step through.
    if (!drivesInput() && options_.recordFile.empty()) return;
    frames_ = std::make_unique<engine::ScriptedFrames>(world);
    if (drivesInput()) frames_->Play(script_);
    if (!options_.recordFile.empty()) frames_->StartRecording();
}

double ScriptedRun::FrameTime(double measuredDt) {
    return frames_ ? frames_->BeginFrame(measuredDt) : measuredDt;
}

bool ScriptedRun::KeepRunning() const {
    if (!options_.untilEnd) return true;
    // A scene without a level run gives no outcome and keeps running, up to the caller's frame
    // limit; Finish then returns 1.
    const std::optional<RunOutcome> outcome = CurrentRunOutcome();
    return !outcome || outcome->end == RunOutcome::End::Running;
}

int ScriptedRun::Finish() {
    int status = 0;
    if (options_.untilEnd) {
        if (const std::optional<RunOutcome> outcome = CurrentRunOutcome()) {
            std::printf("%s\n", RunResultLine(*outcome).c_str());
        } else {
            std::fprintf(stderr, "vantorra: --until-end: the scene '%s' has no level run\n",
                         engine::World::Current().activeScene().c_str());
            status = 1;
        }
    }
    if (options_.stateHash) std::printf("state-hash: %s\n", SimulationStateHash().c_str());
    // Pushes the result lines out before a failed recording can write to stderr.
    std::fflush(stdout);
    if (frames_ && frames_->recording()) {
        try {
            engine::WriteInputScriptFile(options_.recordFile, frames_->recorded());
        } catch (const engine::InputScriptError& e) {
            std::fprintf(stderr, "vantorra: %s\n", e.what());
            status = 1;
        }
    }
    frames_.reset();  // while its World is still there
    return status;
}

}  // namespace vantorra::app
