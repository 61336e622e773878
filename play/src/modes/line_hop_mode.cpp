// Control mode 6, line hop: the player rides a line object; a tap (or a reflective object, or
// entering the mode through a switcher) hops it sideways to the next "Mode6Line" object within
// 30 units. A hop that finds none, or meets anything else first, kills the player; a failed tap
// hop dies one frame later than a failed automatic one.
#include "engine/game_object.h"
#include "modes/control_mode_behaviour.h"
#include "run_helpers.h"

namespace vantorra {

using detail::Flat;
using engine::RaycastHit2D;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kHopReach = 30.0f;

class LineHop final : public ControlModeBehaviour {
   public:
    void Step(PlayerController& pc) const override {
        if (pc.autoLineHop) {
            const Vector2 here = pc.transform()->position().xy();
            if (pc.isLineHopingLeft) {
                pc.lineHopOrigin = Flat(pc.leftPlayerSide, here);
                pc.lineHopDirection = Vector2(-1.0f, 0.0f);
            } else {
                pc.lineHopOrigin = Flat(pc.rightPlayerSide, here);
                pc.lineHopDirection = Vector2(1.0f, 0.0f);
            }
            Hop(pc, false);
            pc.autoLineHop = false;
        }
        // The tap set the hop's origin and direction; its failure dies a frame later.
        if (pc.switchLine) {
            Hop(pc, true);
            pc.switchLine = false;
        }
    }

    void Tap(PlayerController& pc) const override {
        const auto& side = pc.isLineHopingLeft ? pc.leftPlayerSide : pc.rightPlayerSide;
        pc.lineHopDirection = pc.isLineHopingLeft ? Vector2(-1.0f, 0.0f) : Vector2(1.0f, 0.0f);
        pc.lineHopOrigin = Flat(side, pc.transform()->position().xy());
        pc.switchLine = true;
    }

    // The sling tail of a mode 5 before stays as it was.
    ModeLook Look() const override {
        return {.collider = ModeLook::Collider::Circle, .tail = 0, .keepsSlingTail = true};
    }

    bool Reflect(PlayerController& pc) const override {
        pc.autoLineHop = true;
        return true;
    }

   private:
    // The hop ray from `lineHopOrigin` along `lineHopDirection`: onto a line object, or a death.
    static void Hop(PlayerController& pc, bool delayedDeath) {
        pc.lineHopRay = Ray(pc, pc.lineHopOrigin, pc.lineHopDirection, kHopReach, pc.slingLineLayerMask);
        if (pc.lineHopRay && pc.lineHopRay.gameObject()->CompareTag("Mode6Line"))
            Land(pc, pc.lineHopRay);
        else
            DeathAtObstacle(pc, pc.lineHopRay, delayedDeath);
    }

    static void Land(PlayerController& pc, const RaycastHit2D& hit) {
        pc.transform()->SetPosition(Vector3(hit.point.x, hit.point.y, 0.0f));
        PulseAndShake(pc, pc.ShakeIntensityMode6, pc.ShakeTimeMode6);
        pc.isLineHopingLeft = !pc.isLineHopingLeft;
        SetLocalScale(Graphic(pc, 5),
                      pc.isLineHopingLeft ? Vector3(1.0f, 1.0f, 1.0f) : Vector3(-1.0f, -1.0f, -1.0f));
    }
};

}  // namespace

const ControlModeBehaviour& LineHopMode() {
    static const LineHop mode;
    return mode;
}

}  // namespace vantorra
