// Control mode 2, diagonal zigzag: the player moves sideways at its rising speed, so it climbs at
// 45 degrees; a tap reverses the sideways direction and a wall on the side of motion stops the
// sideways motion until the next tap.
#include "modes/control_mode_behaviour.h"

namespace vantorra {

namespace {

class Zigzag final : public ControlModeBehaviour {
   public:
    void Step(PlayerController& pc) const override {
        const bool wall =
            pc.movingLeft ? (pc.rayTopLeft || pc.rayBottomLeft) : (pc.rayTopRight || pc.rayBottomRight);
        float angle = 0.0f;
        if (wall) {
            pc.moveHoriSpeed = 0.0f;
        } else if (pc.movingLeft) {
            pc.moveHoriSpeed = -pc.moveSpeed;
            angle = 45.0f;
        } else {
            pc.moveHoriSpeed = pc.moveSpeed;
            angle = -45.0f;
        }
        if (engine::GameObject* graphic = Graphic(pc, 1)) graphic->transform()->SetLocalEulerZ(angle);
    }

    void Tap(PlayerController& pc) const override {
        PulseScreen(pc);
        if (pc.controlEnvironment)
            pc.isGroup2 = !pc.isGroup2;
        else
            pc.movingLeft = !pc.movingLeft;
    }

    ModeLook Look() const override {
        return {.collider = ModeLook::Collider::Edge, .tail = 2, .keepsSideSpeed = true};
    }

    bool Reflect(PlayerController& pc) const override {
        pc.movingLeft = !pc.movingLeft;
        return true;
    }
};

}  // namespace

const ControlModeBehaviour& ZigzagMode() {
    static const Zigzag mode;
    return mode;
}

}  // namespace vantorra
