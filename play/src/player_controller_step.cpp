// The player controller's physics step: wall and front rays, the velocity and the mode step.
#include "engine/game_object.h"
#include "engine/tilemap_collider.h"
#include "engine/time.h"
#include "engine/world.h"
#include "modes/control_mode_behaviour.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_helpers.h"

namespace vantorra {

using detail::Flat;
using engine::GameObject;
using engine::RaycastHit2D;
using engine::Vector2;
using engine::Vector3;

namespace {

// Where a death at an obstacle puts the player: on the obstacle object's position, except for a
// tile layer, whose object position says nothing about where its tiles are; there the player is
// put where the ray met the tiles.
Vector3 ObstaclePosition(const RaycastHit2D& hit) {
    if (dynamic_cast<engine::TilemapCollider2D*>(hit.collider.get()))
        return Vector3(hit.point.x, hit.point.y, 0.0f);
    return hit.transform()->position();
}

}  // namespace

RaycastHit2D PlayerController::Ray(Vector2 origin, Vector2 direction, float rayLength, int mask) {
    ++raysCastThisStep_;
    return engine::Physics2D::Raycast(origin, direction, rayLength, mask);
}

void PlayerController::FixedUpdate() {
    raysCastThisStep_ = 0;
    const Vector2 here = Position().xy();
    const bool mode2 = IsMode(ControlMode::Zigzag);

    // 1. Ray origins and directions.
    topOrigin = Flat(mode2 ? rayTop2 : rayTop, here);
    BottomOrigin = Flat(mode2 ? rayBottom2 : rayBottom, here);
    topLeftDirection = BottomLeftDirection = Vector2(-1.0f, 0.0f);
    topRightDirection = BottomRightDirection = Vector2(1.0f, 0.0f);
    upDirection = Vector2(0.0f, 1.0f);
    upOrigin = here;

    // 2. and 3. Short and long wall rays.
    CastWallRays();

    // 4. A platform straight ahead kills.
    rayFront = Ray(upOrigin, upDirection, raysLengths, engine::LayerMask::GetMask({"Platforms"}));
    if (rayFront && !teleporting) PlayerDeath();

    // 5. Velocity (mode 1: none, its body is frozen). The sideways speed the mode steps set below
    // takes effect on the next step. (A death in test play above has put the player in mode 1.)
    const ControlModeBehaviour* mode = Mode();
    engine::Rigidbody2D* body = rb.get();
    if (body && !RunFinished() && !IsMode(ControlMode::FollowFinger)) {
        const float m = speedMultiplier * engine::Time::fixedDeltaTime;
        if (teleporting)
            body->SetVelocity(Vector2(0.0f, moveSpeed * m));
        else if (IsMode(ControlMode::SideGravity))
            body->SetVelocity(Vector2(body->velocity().x * m, moveSpeed * m));
        else if (mode)
            body->SetVelocity(Vector2(moveHoriSpeed * m, moveSpeed * m));
    }

    // 6. The mode step; in modes 2 to 6 the lead first follows the player.
    const bool running = !RunPaused() && !RunFinished() && !teleporting;
    if (running && mode && !IsMode(ControlMode::FollowFinger)) {
        if (GameObject* lead = mode1PlayerLead.get()) lead->transform()->SetPosition(Position());
        mode->Step(*this);
    }
    raysCastLastStep_ = raysCastThisStep_;
}

void PlayerController::CastWallRays() {
    if (!IsMode(ControlMode::Sling) && !IsMode(ControlMode::LineHop)) {
        rayTopLeft = Ray(topOrigin, topLeftDirection, raysLengths, layerMask);
        rayTopRight = Ray(topOrigin, topRightDirection, raysLengths, layerMask);
        rayBottomLeft = Ray(BottomOrigin, BottomLeftDirection, raysLengths, layerMask);
        rayBottomRight = Ray(BottomOrigin, BottomRightDirection, raysLengths, layerMask);
    }
    if (IsMode(ControlMode::FollowFinger)) return;
    const RaycastHit2D topLeft = Ray(topOrigin, topLeftDirection, longerRaysLengths, layerMask);
    const RaycastHit2D topRight = Ray(topOrigin, topRightDirection, longerRaysLengths, layerMask);
    const RaycastHit2D bottomLeft = Ray(BottomOrigin, BottomLeftDirection, longerRaysLengths, layerMask);
    const RaycastHit2D bottomRight = Ray(BottomOrigin, BottomRightDirection, longerRaysLengths, layerMask);
    auto place = [](const engine::Ref<GameObject>& wallCollider, const RaycastHit2D& top,
                    const RaycastHit2D& bottom) {
        GameObject* go = wallCollider.get();
        if (!go) return;
        if (top || bottom) {
            go->SetActive(true);
            go->transform()->SetPosition(Vector3(top ? top.point : bottom.point));
        } else {
            go->SetActive(false);
        }
    };
    place(leftWallCollider, topLeft, bottomLeft);
    place(rightWallCollider, topRight, bottomRight);
}

void PlayerController::PlayerDeath() {
    if (InGameManager* gm = gameManager.get()) {
        gm->gameOver();
        gm->ShakeCamera(ShakeIntensity, ShakeTime);
    }
    Die();
}

void PlayerController::DeathAtObstacle(const RaycastHit2D& hit, bool delayed) {
    if (InGameManager* gm = gameManager.get()) {
        gm->gameOver();
        gm->ShakeCamera(ShakeIntensity, ShakeTime);
    }
    if (hit) SetPosition(ObstaclePosition(hit));
    if (delayed)
        DelayedDieActivation();
    else
        Die();
}

}  // namespace vantorra
