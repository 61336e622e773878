// Control mode 4, sideways gravity: gravity pulls the player toward one side (`gravityLeft`);
// holding a press that began at a wall or with boosters thrusts against gravity until the
// release. The switchers flip the gravity side.
#include "engine/game_object.h"
#include "modes/control_mode_behaviour.h"

namespace vantorra {

using engine::Vector2;
using engine::Vector3;

namespace {

// The world's gravity points to -x: a positive scale pulls left, a negative one right.
constexpr float kGravityScale = 4.0f;
constexpr float kRestingTailSpeed = 15.0f;

class SideGravity final : public ControlModeBehaviour {
   public:
    void Step(PlayerController& pc) const override {
        pc.hitRightWall = pc.rayTopRight || pc.rayBottomRight;
        pc.hitLeftWall = pc.rayTopLeft || pc.rayBottomLeft;
        const float s = pc.invert ? 5.0f * pc.moveSpeed : kRestingTailSpeed;
        if (engine::ParticleSystem* tail = Particles(pc.tailMode4)) tail->main.startSpeed = s;
        for (const auto* side : {&pc.sideTailUp, &pc.sideTailDown})
            if (engine::ParticleSystem* ps = Particles(*side)) {
                ps->emission.enabled = pc.mode4Boosters;
                if (pc.mode4Boosters) ps->main.startSpeed = s;
            }
        SetLocalScale(Graphic(pc, 3), pc.gravityLeft ? Vector3(1, -1, 1) : Vector3(1, 1, 1));
        if (engine::Rigidbody2D* body = pc.rb.get()) {
            body->SetGravityScale(pc.gravityLeft ? kGravityScale : -kGravityScale);
            pc.moveForce = 5.0f * pc.moveSpeed;
            pc.mover = pc.gravityLeft ? 1.0f : -1.0f;
            // Thrust against gravity.
            if (pc.invert) body->AddForce(Vector2(pc.mover, 0.0f) * pc.moveForce);
        }
    }

    void Tap(PlayerController& pc) const override {
        if (pc.mode4Boosters || pc.hitLeftWall || pc.hitRightWall) pc.invert = true;
    }

    void Release(PlayerController& pc) const override { pc.invert = false; }

    ModeLook Look() const override {
        return {
            .keepsGravity = true, .collider = ModeLook::Collider::Circle, .tail = 4, .keepsBoosters = true};
    }
};

}  // namespace

const ControlModeBehaviour& SideGravityMode() {
    static const SideGravity mode;
    return mode;
}

}  // namespace vantorra
