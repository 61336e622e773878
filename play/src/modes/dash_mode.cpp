// Control mode 3, wall-to-wall dash: the player dashes sideways faster than it rises until it
// meets a wall; a tap at the wall being dashed to turns the dash around, a tap in mid-air is
// used up without effect. The tail sparks while a wall is touched.
#include "engine/game_object.h"
#include "modes/control_mode_behaviour.h"

namespace vantorra {

namespace {

constexpr float kDashExtraSpeed = 12.0f;  // sideways speed beyond the rising speed

class Dash final : public ControlModeBehaviour {
   public:
    void Step(PlayerController& pc) const override {
        const bool left = pc.rayTopLeft || pc.rayBottomLeft;
        const bool right = pc.rayTopRight || pc.rayBottomRight;
        if (engine::ParticleSystem* tail = Particles(pc.TailMode3)) tail->emission.enabled = left || right;
        if (pc.isMovingLeft) {
            if (left) {
                pc.moveHoriSpeed = 0.0f;
            } else {
                pc.moveHoriSpeed = -(pc.moveSpeed + kDashExtraSpeed);
                SetLocalScale(Graphic(pc, 2), engine::Vector3(-1.0f, 1.0f, 1.0f));
            }
        } else {
            if (right) {
                pc.moveHoriSpeed = 0.0f;
            } else {
                pc.moveHoriSpeed = pc.moveSpeed + kDashExtraSpeed;
                SetLocalScale(Graphic(pc, 2), engine::Vector3(1.0f, 1.0f, 1.0f));
            }
        }
        if (pc.changeDirection) {
            if (pc.isMovingLeft && left)
                pc.isMovingLeft = false;
            else if (!pc.isMovingLeft && right)
                pc.isMovingLeft = true;
            pc.changeDirection = false;
        }
    }

    void Tap(PlayerController& pc) const override {
        if (engine::GameObject* director = pc.lookDirector.get())
            director->transform()->SetPosition(pc.transform()->position());
        if (pc.controlEnvironment)
            pc.isGroup2 = !pc.isGroup2;
        else
            pc.changeDirection = true;
    }

    ModeLook Look() const override {
        return {.collider = ModeLook::Collider::Box, .tail = 3, .keepsSideSpeed = true};
    }

    bool Reflect(PlayerController& pc) const override {
        pc.isMovingLeft = !pc.isMovingLeft;
        return true;
    }
};

}  // namespace

const ControlModeBehaviour& DashMode() {
    static const Dash mode;
    return mode;
}

}  // namespace vantorra
