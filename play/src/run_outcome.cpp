/*
 * Reads the state of the current run and turns it into text without changing it. A short result
 * line is built from an outcome snapshot, while a fuller state dump feeds a SHA-256 hash, so two
 * simulations can be compared by one string. Both start from the same controller lookup, which
 * yields null when there is no world.
 */
#include "play/run_outcome.h"

#include <charconv>
#include <cstdio>

#include "engine/game_object.h"
#include "engine/sha256.h"
#include "engine/world.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"

namespace vantorra {

namespace {

InGameManager* RunController() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<InGameManager>(true) : nullptr;
}

// The exact value of a float, the same on every machine: hexadecimal floating-point text.
std::string Exact(float value) {
    // The longest finite float text, such as -1.fffffep+127, fits easily. to_chars writes no
    // terminator, so the string is built from the range up to end; 0.5 gives "1p-1".
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

const char* Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::optional<RunOutcome> CurrentRunOutcome() {
    const InGameManager* gm = RunController();
    if (!gm) return std::nullopt;
    RunOutcome outcome;
    outcome.progress = gm->currentProgress;
    // Finished is tested before over, so a run with both flags set counts as complete, and its
    // progress is forced to 100 whatever was last measured.
    if (gm->isGameFinished) {
        outcome.end = RunOutcome::End::Complete;
        outcome.progress = 100.0f;
    } else if (gm->isGameOver) {
        outcome.end = RunOutcome::End::Dead;
    }
    return outcome;
}

std::string RunResultLine(const RunOutcome& outcome) {
    const char* end = outcome.end == RunOutcome::End::Complete ? "complete"
                      : outcome.end == RunOutcome::End::Dead   ? "dead"
                                                               : "running";
    char percent[64];
    std::snprintf(percent, sizeof percent, "%.1f", static_cast<double>(outcome.progress));
    std::string text = percent;
    // A tiny negative progress such as -0.04 rounds to "-0.0"; the sign is dropped so it prints
    // like zero.
    if (text == "-0.0") text = "0.0";
    return std::string("result: ") + end + " " + text + "%";
}

// The hash covers this text byte for byte, so changing a label, the line order or the number
// format changes every hash.
std::string SimulationStateText() {
    engine::World* world = engine::World::CurrentOrNull();
    std::string text = "scene " + (world ? world->activeScene() : std::string()) + "\n";
    const InGameManager* gm = RunController();
    if (!gm) return text + "run none\n";
    const engine::GameObject* player = gm->player.get();
    if (player) {
        const engine::Vector3 p = player->transform()->position();
        text += "player " + Exact(p.x) + " " + Exact(p.y) + " " + Exact(p.z) + " active " +
                Flag(player->activeSelf()) + "\n";
    } else {
        text += "player none\n";
    }
    if (const PlayerController* pc = gm->playerController.get())
        text += "mode " + Exact(pc->controlMode) + " teleporting " + Flag(pc->teleporting) + "\n";
    else
        text += "mode none\n";
    // The std::string is needed because two char pointers cannot be added.
    text += std::string("run finished ") + Flag(gm->isGameFinished) + " over " + Flag(gm->isGameOver) +
            " paused " + Flag(!gm->isNotPaused) + " practice " + Flag(gm->practiceMode) + " frozen " +
            Flag(gm->timeFrozen) + "\n";
    text += "progress " + Exact(gm->currentProgress) + "\n";
    return text;
}

std::string SimulationStateHash() { return engine::Sha256Hex(SimulationStateText()); }

}  // namespace vantorra
