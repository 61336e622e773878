// Control mode 5, sling: holding a press grows the sling toward the side of the next jump (every
// tap grows it once more); the release jumps the player to the sling's end, or kills it at the
// first obstacle on the way. Each jump flips the side of the next.
#include "engine/game_object.h"
#include "engine/render.h"
#include "modes/control_mode_behaviour.h"

namespace vantorra {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

class Sling final : public ControlModeBehaviour {
   public:
    void Step(PlayerController& pc) const override {
        GameObject* end = pc.endDestination.get();
        const Vector3 here = pc.transform()->position();
        pc.slingLineOrigin = here.xy();
        const Vector3 endPos = end ? end->transform()->position() : here;
        pc.slingLineDirection = endPos.x > here.x ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f);
        pc.slingLineDistance = Vector3::Distance(here, endPos);
        if (pc.holding) {
            pc.slingLineRay = Ray(pc, pc.slingLineOrigin, pc.slingLineDirection, pc.slingLineDistance,
                                  pc.slingLineLayerMask);
            Grow(pc);
        }
        if (end) end->transform()->SetLocalPosition(Vector3(pc.length, 0.0f, 0.0f));
        if (engine::LineRenderer* line = pc.destinationLine.get()) {
            line->SetPosition(0, pc.transform()->position());
            line->SetPosition(1, end ? end->transform()->position() : pc.transform()->position());
        }
        if (!pc.releasePlayer) return;
        if (pc.slingLineRay) {
            pc.length = 0.0f;
            DeathAtObstacle(pc, pc.slingLineRay, false);
        } else {
            PulseAndShake(pc, pc.ShakeIntensityMode5, pc.ShakeTimeMode5);
            const Vector3 target = end ? end->transform()->position() : pc.transform()->position();
            pc.transform()->SetPosition(target);
            SpawnTimedEffect(pc, pc.playerSlingEffect, target);
            pc.length = 0.0f;
        }
        pc.releasePlayer = false;
        pc.isSlingingLeft = !pc.isSlingingLeft;
    }

    void Tap(PlayerController& pc) const override { Grow(pc); }

    // The jump waits for the next physics step.
    void Release(PlayerController& pc) const override { pc.releasePlayer = true; }

    ModeLook Look() const override { return {.collider = ModeLook::Collider::Circle, .tail = 5}; }

   private:
    static void Grow(PlayerController& pc) {
        pc.length += pc.isSlingingLeft ? -pc.lengthIncreaseSpeed : pc.lengthIncreaseSpeed;
    }
};

}  // namespace

const ControlModeBehaviour& SlingMode() {
    static const Sling mode;
    return mode;
}

}  // namespace vantorra
