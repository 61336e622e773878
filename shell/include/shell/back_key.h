#pragma once
// The back key of a scene: Esc on a desktop, the back button of a phone or browser
// (engine::KeyCode::Escape). It presses the first of `buttons` that is shown and pressable, as a
// tap on it would: the scene lists its "back" controls from the topmost panel down (a
// confirmation's "no", a panel's "back", then the pause button of a run, ...), so the key closes
// one panel at a time and pauses a running game.
//
// While the scene carrier's cover blocks input (a fade between scenes) the key does nothing, as
// a tap would do nothing.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Button;
}

namespace vantorra {

class BackKey : public engine::Component {
    ENGINE_COMPONENT(BackKey)
   public:
    std::vector<engine::Ref<engine::Button>> buttons;  // topmost first

    // Presses the first shown, pressable button; returns it, or nullptr when none was.
    engine::Button* Back();

    void Update() override;
};

}  // namespace vantorra
