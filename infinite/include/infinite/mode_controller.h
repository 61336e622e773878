#pragma once
// The mode state of the infinite run, on the object "ObjectSpawner": which game mode the spawner
// makes patterns for, which control mode the runner steers in, and the timer of the next mode
// switch. The run starts in game mode 1 and control mode 1; after a random 7 to 30 seconds of
// running time a switch is due, the spawner puts a switcher in the runner's way, and passing it
// gives the runner the new control mode.

#include "engine/component.h"
#include "play/player_trigger_col.h"

namespace vantorra {

class ModeController : public ModeControllerBase {
    ENGINE_COMPONENT(ModeController)
   public:
    ModeController() = default;
    ModeController(const ModeController&) = default;
    ~ModeController() override;

    int gameMode = 1;              // the mode the spawner produces patterns for (1 or 2)
    int controlMode = 1;           // the runner's control mode; takes gameMode at a switcher
    int prevGameMode = 1;          // the game mode before the last switch
    float modeChangeTimer = 0.0f;  // seconds of running time until the next switch is due
    bool changeMode = false;       // a switch is due (timer at or below 0)

    // Scene start: game mode, control mode and previous mode 1, no switch due, a new timer.
    void Start() override;
    // The timer runs down with the (scaled) frame time; a switch is due once it reaches 0.
    void Update() override;
    // A switcher was passed: the runner takes the game mode.
    void changeConMode() override;

    // ---- used by the spawner and the run manager
    // Draws the next game mode (1 or 2). A draw equal to the previous game mode is drawn once
    // more, and the switch waits: false. True when the drawn mode differs (a switcher is due).
    bool DrawNextGameMode();
    // A switcher into `gameMode` was placed: the timer starts again at a random whole 7..30 s,
    // the switch flag stays set until the next frame, and the mode becomes the previous one.
    void SwitchPlaced();
    // Replay: back to game mode 1 and control mode 1 with no switch due and a new timer. The
    // previous game mode is kept.
    void ResetModes();

    // The random whole number of seconds until a switch: 7 to 30.
    static float RandomTimer();
};

}  // namespace vantorra
