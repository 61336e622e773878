// The choice of the behaviour by the control mode, and the run controller calls the modes share.
#include "modes/control_mode_behaviour.h"

#include "play/in_game_manager.h"

namespace vantorra {

// Asks the controller about each table entry in turn and returns the first match, or null, which
// callers must test. The table holds functions instead of objects, so a mode's static instance is
// built when it is first matched; the pointer then stays valid for the rest of the run.
const ControlModeBehaviour* BehaviourOf(const PlayerController& pc) {
    struct Entry {
        ControlMode mode;
        const ControlModeBehaviour& (*behaviour)();
    };
    static constexpr Entry kModes[] = {
        {ControlMode::FollowFinger, FollowFingerMode},
        {ControlMode::Zigzag, ZigzagMode},
        {ControlMode::Dash, DashMode},
        {ControlMode::SideGravity, SideGravityMode},
        {ControlMode::Sling, SlingMode},
        {ControlMode::LineHop, LineHopMode},
    };
    for (const Entry& e : kModes)
        if (pc.IsMode(e.mode)) return &e.behaviour();
    return nullptr;
}

// Does nothing without a run controller, so the modes call it unchecked.
void ControlModeBehaviour::PulseScreen(const PlayerController& pc) {
    if (InGameManager* gm = pc.gameManager.get()) gm->PulseScreen();
}

void ControlModeBehaviour::PulseAndShake(const PlayerController& pc, float intensity, float time) {
    if (InGameManager* gm = pc.gameManager.get()) {
        gm->PulseScreen();
        gm->ShakeCamera(intensity, time);
    }
}

}  // namespace vantorra
