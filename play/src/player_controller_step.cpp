// The player controller's physics step: wall and front rays, the velocity and the mode steps.
#include <cmath>

#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/tilemap_collider.h"
#include "engine/time.h"
#include "engine/world.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"

namespace vantorra {

using engine::GameObject;
using engine::RaycastHit2D;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 Flat(const engine::Ref<GameObject>& object, Vector2 fallback) {
    if (GameObject* go = object.get()) return go->transform()->position().xy();
    return fallback;
}

void SetLocalScale(const engine::Ref<GameObject>& object, Vector3 scale) {
    if (GameObject* go = object.get()) go->transform()->SetLocalScale(scale);
}

// Where a death at an obstacle puts the player: on the obstacle object's position, except for a
// tile layer, whose object position says nothing about where its tiles are; there the player is
// put where the ray met the tiles.
Vector3 ObstaclePosition(const RaycastHit2D& hit) {
    if (dynamic_cast<engine::TilemapCollider2D*>(hit.collider.get()))
        return Vector3(hit.point.x, hit.point.y, 0.0f);
    return hit.transform()->position();
}

engine::ParticleSystem* Particles(const engine::Ref<GameObject>& object) {
    GameObject* go = object.get();
    return go ? go->GetComponent<engine::ParticleSystem>() : nullptr;
}

}  // namespace

RaycastHit2D PlayerController::Ray(Vector2 origin, Vector2 direction, float rayLength, int mask) {
    ++raysCastThisStep_;
    return engine::Physics2D::Raycast(origin, direction, rayLength, mask);
}

void PlayerController::FixedUpdate() {
    raysCastThisStep_ = 0;
    const Vector2 here = Position().xy();
    const bool mode2 = controlMode == 2.0f;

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

    // 5. Velocity. The sideways speed the mode steps set below takes effect on the next step.
    engine::Rigidbody2D* body = rb.get();
    if (body && !RunFinished() && controlMode != 1.0f) {
        const float m = speedMultiplier * engine::Time::fixedDeltaTime;
        if (teleporting)
            body->SetVelocity(Vector2(0.0f, moveSpeed * m));
        else if (controlMode == 4.0f)
            body->SetVelocity(Vector2(body->velocity().x * m, moveSpeed * m));
        else if (controlMode == 2.0f || controlMode == 3.0f || controlMode == 5.0f || controlMode == 6.0f)
            body->SetVelocity(Vector2(moveHoriSpeed * m, moveSpeed * m));
    }

    // 6. The mode step.
    const bool running = !RunPaused() && !RunFinished() && !teleporting;
    if (running && controlMode >= 2.0f && controlMode <= 6.0f) {
        if (GameObject* lead = mode1PlayerLead.get()) lead->transform()->SetPosition(Position());
        if (controlMode == 2.0f)
            ModeStep2();
        else if (controlMode == 3.0f)
            ModeStep3();
        else if (controlMode == 4.0f)
            ModeStep4();
        else if (controlMode == 5.0f)
            ModeStep5();
        else if (controlMode == 6.0f)
            ModeStep6();
    }
    raysCastLastStep_ = raysCastThisStep_;
}

void PlayerController::CastWallRays() {
    if (controlMode != 5.0f && controlMode != 6.0f) {
        rayTopLeft = Ray(topOrigin, topLeftDirection, raysLengths, layerMask);
        rayTopRight = Ray(topOrigin, topRightDirection, raysLengths, layerMask);
        rayBottomLeft = Ray(BottomOrigin, BottomLeftDirection, raysLengths, layerMask);
        rayBottomRight = Ray(BottomOrigin, BottomRightDirection, raysLengths, layerMask);
    }
    if (controlMode == 1.0f) return;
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

// ---------------------------------------------------------------- mode steps

void PlayerController::ModeStep2() {
    float angle;
    if (movingLeft) {
        if (rayTopLeft || rayBottomLeft) {
            moveHoriSpeed = 0.0f;
            angle = 0.0f;
        } else {
            moveHoriSpeed = -moveSpeed;
            angle = 45.0f;
        }
    } else {
        if (rayTopRight || rayBottomRight) {
            moveHoriSpeed = 0.0f;
            angle = 0.0f;
        } else {
            moveHoriSpeed = moveSpeed;
            angle = -45.0f;
        }
    }
    if (graphics.size() > 1)
        if (GameObject* go = graphics[1].get()) go->transform()->SetLocalEulerZ(angle);
}

void PlayerController::ModeStep3() {
    const bool left = rayTopLeft || rayBottomLeft;
    const bool right = rayTopRight || rayBottomRight;
    if (engine::ParticleSystem* tail = Particles(TailMode3)) tail->emission.enabled = left || right;
    if (isMovingLeft) {
        if (left) {
            moveHoriSpeed = 0.0f;
        } else {
            moveHoriSpeed = -(moveSpeed + 12.0f);
            if (graphics.size() > 2) SetLocalScale(graphics[2], Vector3(-1.0f, 1.0f, 1.0f));
        }
    } else {
        if (right) {
            moveHoriSpeed = 0.0f;
        } else {
            moveHoriSpeed = moveSpeed + 12.0f;
            if (graphics.size() > 2) SetLocalScale(graphics[2], Vector3(1.0f, 1.0f, 1.0f));
        }
    }
    if (changeDirection) {
        if (isMovingLeft && left)
            isMovingLeft = false;
        else if (!isMovingLeft && right)
            isMovingLeft = true;
        changeDirection = false;
    }
}

void PlayerController::ModeStep4() {
    hitRightWall = rayTopRight || rayBottomRight;
    hitLeftWall = rayTopLeft || rayBottomLeft;
    const float s = invert ? 5.0f * moveSpeed : 15.0f;
    if (engine::ParticleSystem* tail = Particles(tailMode4)) tail->main.startSpeed = s;
    for (const auto* side : {&sideTailUp, &sideTailDown})
        if (engine::ParticleSystem* ps = Particles(*side)) {
            ps->emission.enabled = mode4Boosters;
            if (mode4Boosters) ps->main.startSpeed = s;
        }
    if (graphics.size() > 3) SetLocalScale(graphics[3], gravityLeft ? Vector3(1, -1, 1) : Vector3(1, 1, 1));
    if (engine::Rigidbody2D* body = rb.get()) {
        body->SetGravityScale(gravityLeft ? 4.0f : -4.0f);
        moveForce = 5.0f * moveSpeed;
        mover = gravityLeft ? 1.0f : -1.0f;
        // Thrust against gravity.
        if (invert) body->AddForce(Vector2(mover, 0.0f) * moveForce);
    }
}

void PlayerController::ModeStep5() {
    GameObject* end = endDestination.get();
    const Vector3 here = Position();
    slingLineOrigin = here.xy();
    const Vector3 endPos = end ? end->transform()->position() : here;
    slingLineDirection = endPos.x > here.x ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f);
    slingLineDistance = Vector3::Distance(here, endPos);
    if (holding) {
        slingLineRay = Ray(slingLineOrigin, slingLineDirection, slingLineDistance, slingLineLayerMask);
        length += isSlingingLeft ? -lengthIncreaseSpeed : lengthIncreaseSpeed;
    }
    if (end) end->transform()->SetLocalPosition(Vector3(length, 0.0f, 0.0f));
    if (engine::LineRenderer* line = destinationLine.get()) {
        line->SetPosition(0, Position());
        line->SetPosition(1, end ? end->transform()->position() : Position());
    }
    if (!releasePlayer) return;
    InGameManager* gm = gameManager.get();
    if (slingLineRay) {
        length = 0.0f;
        DeathAtObstacle(slingLineRay, false);
    } else {
        if (gm) {
            gm->PulseScreen();
            gm->ShakeCamera(ShakeIntensityMode5, ShakeTimeMode5);
        }
        const Vector3 target = end ? end->transform()->position() : Position();
        SetPosition(target);
        SpawnTimedEffect(playerSlingEffect, target);
        length = 0.0f;
    }
    releasePlayer = false;
    isSlingingLeft = !isSlingingLeft;
}

void PlayerController::ModeStep6() {
    if (autoLineHop) {
        if (isLineHopingLeft) {
            lineHopOrigin = Flat(leftPlayerSide, Position().xy());
            lineHopDirection = Vector2(-1.0f, 0.0f);
        } else {
            lineHopOrigin = Flat(rightPlayerSide, Position().xy());
            lineHopDirection = Vector2(1.0f, 0.0f);
        }
        Hop(false);
        autoLineHop = false;
    }
    // A failed tap hop dies a frame later than a failed automatic one.
    if (switchLine) {
        Hop(true);
        switchLine = false;
    }
}

void PlayerController::Hop(bool delayedDeath) {
    lineHopRay = Ray(lineHopOrigin, lineHopDirection, 30.0f, slingLineLayerMask);
    if (lineHopRay && lineHopRay.gameObject()->CompareTag("Mode6Line"))
        SuccessfulHop(lineHopRay);
    else
        DeathAtObstacle(lineHopRay, delayedDeath);
}

void PlayerController::SuccessfulHop(const RaycastHit2D& hit) {
    SetPosition(Vector3(hit.point.x, hit.point.y, 0.0f));
    if (InGameManager* gm = gameManager.get()) {
        gm->PulseScreen();
        gm->ShakeCamera(ShakeIntensityMode6, ShakeTimeMode6);
    }
    isLineHopingLeft = !isLineHopingLeft;
    if (graphics.size() > 5)
        SetLocalScale(graphics[5],
                      isLineHopingLeft ? Vector3(1.0f, 1.0f, 1.0f) : Vector3(-1.0f, -1.0f, -1.0f));
}

}  // namespace vantorra
