#pragma once
// A backdrop layer of the endless run: a seamless tiled picture that hangs in the view and
// drifts down at `factor` times the speed the view rises, wrapping every `period` units, so a
// layer a period taller than the view covers it at every height (nearer layers take larger
// factors). Put it on a child of the object that rises with the view.

#include "engine/component.h"

namespace vantorra {

class BackdropScroll : public engine::Component {
    ENGINE_COMPONENT(BackdropScroll)
   public:
    BackdropScroll() = default;
    BackdropScroll(const BackdropScroll&) = default;
    ~BackdropScroll() override;

    float factor = 0.5f;   // 0: fixed in the view, 1: fixed in the world
    float period = 10.0f;  // the picture repeats every this many units upwards

    // After the view moved (the virtual camera's LateUpdate runs before, being created first).
    void LateUpdate() override;
};

}  // namespace vantorra
