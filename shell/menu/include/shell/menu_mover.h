#pragma once
// The mover of the main menu's background run: it rises by itself at `moveSpeed` (scaled time,
// so the menu's pause stops it) with the virtual camera following it and the spawner's rig, and
// it plays the menu music, silent while the music switch "musicMem" is off (1).

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class AudioSource;
}

namespace vantorra {

class MainGameManager;

class MenuMover : public engine::Component {
    ENGINE_COMPONENT(MenuMover)
   public:
    MenuMover() = default;
    MenuMover(const MenuMover&) = default;
    ~MenuMover() override;

    float moveSpeed = 5.0f;                        // world units per second, upwards
    engine::Ref<MainGameManager> mainGameManager;  // scene; found again after 0.1 s
    engine::Ref<engine::AudioSource> mainMusic;    // scene; the menu music

    // The menu controller's CheckGraphics, then, 0.1 s of real time later: the menu controller
    // found and shown, the spawner released and the menu's time scale set.
    void Start() override;
    // Rises; the music's volume 0.5 while "musicMem" is 0, else 0.
    void Update() override;
    // The spawner's colour event: the menu controller's SetColor.
    void ChangeColor();

   private:
    engine::Routine StartBackgroundRun();
};

}  // namespace vantorra
