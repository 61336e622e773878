// Control mode 1, follow the finger: the lead rises at the player's speed and follows the finger
// with the offset of the press; the player chases the lead and tilts toward the side its look
// director lags on. With the environment switch on, a tap swaps the two object groups instead.
#include "engine/camera.h"
#include "engine/game_object.h"
#include "modes/control_mode_behaviour.h"
#include "run_helpers.h"

namespace vantorra {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// The finger's position in world coordinates (main camera), or none without a camera.
bool FingerInWorld(PlayerController& pc, Vector3& finger) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    const Vector2 screen = pc.playerInput.Gameplay.MousePosition.ReadValue<Vector2>();
    finger = cam->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0.0f));
    return true;
}

class FollowFinger final : public ControlModeBehaviour {
   public:
    // The body is frozen: mode 1 moves by frame (see Frame).
    void Step(PlayerController&) const override {}

    void Tap(PlayerController& pc) const override {
        if (pc.controlEnvironment) {
            PulseScreen(pc);
            const bool showGroup2 = pc.isGroup2;
            for (const auto& go : pc.group1) detail::SetActive(go, !showGroup2);
            for (const auto& go : pc.group2) detail::SetActive(go, showGroup2);
            pc.isGroup2 = !showGroup2;
            if (pc.group2.empty()) pc.controlEnvironment = false;
            return;
        }
        GameObject* lead = pc.mode1PlayerLead.get();
        Vector3 finger;
        if (!lead || !FingerInWorld(pc, finger)) return;
        const Vector3 leadPos = lead->transform()->position();
        pc.offset = Vector3(leadPos.x - finger.x, 0.0f, leadPos.z - finger.z);
        pc.isFollowingFinger = true;
    }

    void Release(PlayerController& pc) const override {
        if (!pc.isFollowingFinger || pc.controlEnvironment) return;
        const Vector3 at = pc.transform()->position();
        if (GameObject* director = pc.lookDirector.get()) director->transform()->SetPosition(at);
        pc.isFollowingFinger = false;
        if (pc.isOutside)
            if (GameObject* lead = pc.mode1PlayerLead.get()) lead->transform()->SetPosition(at);
    }

    ModeLook Look() const override {
        return {
            .frozenBody = true, .collider = ModeLook::Collider::Circle, .tail = 1, .keepsSideSpeed = true};
    }

    void Frame(PlayerController& pc, float dt) const override {
        // The lead rises unless the run is finished; the player steers only while it runs.
        if (RunFinished(pc)) return;
        if (GameObject* lead = pc.mode1PlayerLead.get())
            lead->transform()->Translate(Vector3(0.0f, pc.moveSpeed * dt, 0.0f));
        if (!RunPaused(pc) && !pc.teleporting) Steer(pc, dt);
    }

   private:
    static void Steer(PlayerController& pc, float dt) {
        Transform* self = pc.transform();
        GameObject* lead = pc.mode1PlayerLead.get();
        GameObject* director = pc.lookDirector.get();

        // 1. The lead follows the finger with the offset of the press.
        Vector3 finger;
        if (lead && pc.isFollowingFinger && !pc.controlEnvironment && pc.holding &&
            FingerInWorld(pc, finger)) {
            const Vector3 leadPos = lead->transform()->position();
            lead->transform()->SetPosition(
                Vector3(finger.x + pc.offset.x, leadPos.y, finger.z + pc.offset.z));
        }

        const Vector3 p = self->position();
        const Vector3 flatPlayer(p.x, p.y, 0.0f);
        // 2. The look director lags behind the player, faster when far behind.
        if (director) {
            Transform* d = director->transform();
            const Vector3 dp = d->position();
            Vector3 moved =
                Vector3::MoveTowards(Vector3(dp.x, dp.y, 0.0f), flatPlayer, pc.roateMoveSpeed * dt);
            if (Vector3::Distance(moved, flatPlayer) > pc.swerveDist)
                moved = Vector3::MoveTowards(moved, flatPlayer, 5.0f * pc.roateMoveSpeed * dt);
            d->SetPosition(moved);
            pc.distance = Vector3::Distance(moved, p);
        }

        // 3. Tilt toward the side the look director lags on.
        self->SetEulerZ(pc.rotateerFloat * engine::kRad2Deg);
        if (director) {
            const float dx = director->transform()->position().x;
            if (dx > p.x)
                pc.rotateerFloat = 0.6f;
            else if (dx < p.x)
                pc.rotateerFloat = -0.6f;
            else
                pc.rotateerFloat = engine::mathf::MoveTowards(pc.rotateerFloat, 0.0f, 3.0f * dt);
        }

        // 4. Chase the lead.
        if (lead) {
            const Vector3 lp = lead->transform()->position();
            self->SetPosition(
                Vector3::MoveTowards(flatPlayer, Vector3(lp.x, lp.y, 0.0f), 5.0f * pc.moveSpeed * dt));
        }
    }
};

}  // namespace

const ControlModeBehaviour& FollowFingerMode() {
    static const FollowFinger mode;
    return mode;
}

}  // namespace vantorra
