// The player controller's start-up, input subscription and per-frame work.
#include "play/player_controller.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"
#include "modes/control_mode_behaviour.h"
#include "play/in_game_manager.h"
#include "play/player_ray_masks.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// Each layer sinks by its place in the list: with `perLayer` 0.1 the first three move 0.1, 0.2 and
// 0.3. An empty slot is skipped but still counts, so the layers after it keep their speeds.
void MoveDown(const std::vector<engine::Ref<GameObject>>& layers, float perLayer) {
    for (size_t i = 0; i < layers.size(); ++i)
        if (GameObject* go = layers[i].get())
            go->transform()->Translate(Vector3(0.0f, -perLayer * static_cast<float>(i + 1), 0.0f));
}

}  // namespace

PlayerController::~PlayerController() = default;

// ---------------------------------------------------------------- start-up and input

void PlayerController::Awake() {
    // The sign is dropped, so a player mirrored to -1 gives the same 1 as an unmirrored one.
    AbsScaleX = std::fabs(transform()->localScale().x);
    if (auto* circle = GetComponent<engine::CircleCollider2D>()) ColliderSizeX = circle->radius();
    // The input wrapper is the `playerInput` field itself: built with the component, enabled with it.
}

// One handler serves all three phases and has to tell them apart by its context. The ids must be
// kept: without them OnDisable could not unsubscribe, and the next enable would add a second set
// that handles every click twice.
void PlayerController::OnEnable() {
    playerInput.Enable();
    auto& click = playerInput.Gameplay.MouseLeftClick;
    auto handler = [this](const engine::InputAction::CallbackContext& ctx) { OnLeftClick(ctx); };
    clickStartedId_ = click.started.Add(handler);
    clickPerformedId_ = click.performed.Add(handler);
    clickCanceledId_ = click.canceled.Add(handler);
}

void PlayerController::OnDisable() {
    auto& click = playerInput.Gameplay.MouseLeftClick;
    click.started.Remove(clickStartedId_);
    click.performed.Remove(clickPerformedId_);
    click.canceled.Remove(clickCanceledId_);
    // The ids are used up once removed; zeroing them keeps no stale id around until OnEnable
    // stores fresh ones.
    clickStartedId_ = clickPerformedId_ = clickCanceledId_ = 0;
    playerInput.Disable();
}

void PlayerController::Start() {
    GameObject* self = gameObject();
    // 1. Parts of the player, the run controller and the environment groups.
    coll = self->GetComponent<engine::CircleCollider2D>();
    edgeColl = self->GetComponent<engine::EdgeCollider2D>();
    boxColl = self->GetComponent<engine::BoxCollider2D>();
    rb = self->GetComponent<engine::Rigidbody2D>();
    playerSprite_ = self->GetComponent<engine::SpriteRenderer>();
    // Every run begins in mode 1, whatever value the field held before; the switchers change it
    // from there.
    controlMode = 1.0f;
    if (GameObject* canvas = GameObject::Find("GameCanvas"))
        gameManager = canvas->GetComponent<InGameManager>();
    // Emptied first, so the groups hold just the objects tagged in the scene now, with no entry
    // twice.
    group1.clear();
    group2.clear();
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Group1")) group1.emplace_back(go);
    for (GameObject* go : GameObject::FindGameObjectsWithTag("Group2")) group2.emplace_back(go);
    // Remembered because mode 6 uses another radius; Update puts this one back in every other
    // mode.
    if (coll) ogCircCollRadi = coll->radius();
    TeleportEnabled = false;
    // The world x of the screen's right edge, not a span: a camera centred on 0 that shows 10
    // units across gives 5.
    if (engine::Camera* cam = engine::Camera::main())
        worldWidth = cam->ScreenToWorldPoint(Vector3(static_cast<float>(engine::Screen::width),
                                                     static_cast<float>(engine::Screen::height), 0.0f))
                         .x;

    // 2. Layers and the two ray masks.
    reflectiveStuff = engine::LayerMask::NameToLayer("ReflectiveStuff");
    // These are layer numbers, not bit masks, so they can't be handed to a ray as they are; the
    // masks come from the two calls below.
    killersLayer = engine::LayerMask::NameToLayer("PlayerKillers");
    player = engine::LayerMask::NameToLayer("Player");
    leftWallColliderMask = engine::LayerMask::NameToLayer("LeftWallCollider");
    mode6Line = engine::LayerMask::NameToLayer("Mode6Line");
    ignoreRay = engine::LayerMask::NameToLayer("Ignore Raycast");
    playerMaskM5 = player;
    layerMask = PlayerWallRayMask();
    // The sling ray of mode 5 and the hop ray of mode 6 both use this mask, so changing its layers
    // changes what blocks a sling and what a hop can meet.
    slingLineLayerMask = PlayerSlingRayMask();

    // 3. The wrap's trail and the two graphics whose colours are linked.
    if (GameObject* tail = Tail2.get()) tail2Rendere = tail->GetComponent<engine::TrailRenderer>();
    // Update copies the parent's colour to the child every frame, but only when both sprites were
    // found here.
    if (GameObject* go = parentGraphic.get())
        parentGraphicSprite = go->GetComponent<engine::SpriteRenderer>();
    if (GameObject* go = childGraphic.get()) childGraphicSprite = go->GetComponent<engine::SpriteRenderer>();

    // 4. and 5. The stored player colour and trail settings.
    StyleFromStoredSettings();
}

// Reads the stored values once, so a setting changed later shows only after another call. The loop
// compares `k + 1` with the size because `size() - 1` would wrap to a huge number for an empty
// list; with six graphics it colours indexes 0 to 4.
void PlayerController::StyleFromStoredSettings() {
    const engine::Color playerColor{keys::Get(keys::PlayerRed), keys::Get(keys::PlayerGreen),
                                    keys::Get(keys::PlayerBlue), 1.0f};
    // The last graphic keeps its own colour.
    for (size_t k = 0; k + 1 < graphics.size(); ++k)
        if (GameObject* go = graphics[k].get())
            if (auto* sprite = go->GetComponent<engine::SpriteRenderer>()) sprite->color = playerColor;

    // The two arrays run in parallel: index i pairs a set of keys with the particle system it
    // styles. A missing system is skipped and the other is still styled.
    const keys::TrailKeys* trailKeys[2] = {&keys::trail1, &keys::trail2};
    engine::ParticleSystem* systems[2] = {particleSystem1.get(), particleSystem2.get()};
    for (int i = 0; i < 2; ++i) {
        engine::ParticleSystem* ps = systems[i];
        if (!ps) continue;
        const keys::TrailSettings s = keys::Read(*trailKeys[i]);
        ps->main.startLifetime = engine::MinMaxCurve(s.lifetime1, s.lifetime2);
        ps->main.startSpeed = s.speed;
        ps->emission.rateOverTime = s.particleCount;
        ps->main.startSize = engine::MinMaxCurve(s.size1, s.size2);
        // Random between the first (secondary) and the second (primary) start colour.
        ps->main.startColor =
            engine::MinMaxGradient(engine::Color{s.secondaryR, s.secondaryG, s.secondaryB, 1.0f},
                                   engine::Color{s.primaryR, s.primaryG, s.primaryB, 1.0f});
    }
}

// ---------------------------------------------------------------- every frame

void PlayerController::Update() {
    const float dt = engine::Time::deltaTime;
    InGameManager* gm = gameManager.get();
    Transform* self = transform();

    // 1. Automatic practice checkpoints in mode 1.
    if (gm && gm->practiceMode && IsMode(ControlMode::FollowFinger)) {
        // The countdown goes on during a teleport, where no checkpoint may be placed. With 1
        // second left at the start of a 3 second teleport it reaches -2, and the checkpoint
        // follows in the first frame after the end. The timer then restarts at a full 5, without
        // carrying the overshoot.
        timerForCheckpoint -= dt;
        if (timerForCheckpoint <= 0.0f && !teleporting) {
            gm->SpawnCheckpoint();
            timerForCheckpoint = 5.0f;
        }
    }

    // 2. Tile light on the player's cell.
    if (engine::Tilemap* map = positionTrackerMap.get()) {
        // The cell numbers serve directly as world coordinates, which suits a grid of unit cells
        // starting at the origin: there a player at x 3.7 is in cell 3 and the light goes to x 3.
        PlayerGridPos = map->WorldToCell(self->position());
        if (GameObject* light = TileLight.get())
            light->transform()->SetPosition(Vector3(static_cast<float>(PlayerGridPos.x),
                                                    static_cast<float>(PlayerGridPos.y),
                                                    static_cast<float>(PlayerGridPos.z)));
    }

    // 3. Edge gradients beside the camera.
    Vector3 camPos;
    // Read once, so the gradients and the wrap lines of this frame are placed around the same
    // point.
    if (Transform* camera = CameraTransform()) camPos = camera->position();
    if (GameObject* left = GradientLeft.get()) {
        left->SetActive(true);
        left->transform()->SetPosition(Vector3(camPos.x - gradientImgsOffset, camPos.y, 0.0f));
    }
    if (GameObject* right = GradientRight.get()) {
        right->SetActive(true);
        right->transform()->SetPosition(Vector3(camPos.x + gradientImgsOffset, camPos.y, 0.0f));
    }

    // 4. Screen wrap.
    UpdateScreenWrap(camPos, dt);

    // 5. The look director stays at the player's height.
    if (GameObject* director = lookDirector.get()) {
        // Only the height is matched; x is kept because mode 1 tilts the player by the sideways
        // lag. This has to come before step 12, where that lag is measured and reduced.
        Vector3 p = director->transform()->position();
        director->transform()->SetPosition(Vector3(p.x, self->position().y, 0.0f));
    }

    // 6. Only mode 1 tilts.
    if (!IsMode(ControlMode::FollowFinger)) self->SetEulerZ(0.0f);

    // 7. A reflective object touched earlier acts in the first frame of a mode that can reverse
    // (2, 3 or 6).
    if (reflect)
        if (const ControlModeBehaviour* mode = Mode(); mode && mode->Reflect(*this)) reflect = false;

    // 8. Teleport end; 9. mode graphics (not while teleporting).
    if (teleporting) {
        // In the frame that ends the teleport the graphics loop is still skipped, so they are
        // refreshed one frame later.
        UpdateTeleportEnd();
    } else {
        // Index k belongs to mode k + 1: in mode 5 the graphic at index 4 is shown and the others
        // are hidden.
        for (size_t k = 0; k < graphics.size(); ++k)
            if (GameObject* go = graphics[k].get())
                go->SetActive(IsMode(static_cast<ControlMode>(static_cast<int>(k) + 1)));
    }

    // 10. Linked colours, the mode 6 collider size and the sling line.
    if (childGraphicSprite && parentGraphicSprite) childGraphicSprite->color = parentGraphicSprite->color;
    if (engine::CircleCollider2D* circle = coll.get()) {
        // Chosen anew each frame, so entering or leaving mode 6 by any path corrects the radius.
        // The setter runs only on a difference, leaving the physics shape alone otherwise.
        const float radius = IsMode(ControlMode::LineHop) ? circleCollRadi : ogCircCollRadi;
        if (circle->radius() != radius) circle->SetRadius(radius);
    }
    if (engine::LineRenderer* line = destinationLine.get()) {
        // The line's ends are updated only by the mode 5 step, so in any other mode it would show
        // an old sling.
        const bool drawn = IsMode(ControlMode::Sling);
        if (line->enabled() != drawn) line->SetEnabled(drawn);
    }

    // 11. Parallax.
    if (!(gm && gm->camFrozenType2)) {
        // The distance for one layer step: speed 10, scroll factor 0.1 and a frame of 0.02 seconds
        // give 0.02, so the third layer of each list sinks 0.06. A camera frozen by the second
        // type stops all three lists; without a run controller they keep moving.
        const float perLayer = moveSpeed * backScrollSpead * dt;
        MoveDown(scrollBackground, perLayer);
        MoveDown(scrollBackground2, perLayer);
        MoveDown(scrollBackground3, perLayer);
    }

    // 12. The mode's motion by frame (mode 1: the lead rises, the player steers and chases it).
    if (const ControlModeBehaviour* mode = Mode()) mode->Frame(*this, dt);
}

// Carries the player from one line to the other once both of its side markers have passed a line.
// The trail is cut as soon as the first marker passes, before the jump, so it draws no streak
// across the screen.
void PlayerController::UpdateScreenWrap(Vector3 camPos, float dt) {
    GameObject* lineLeft = LineLeft.get();
    GameObject* lineRight = LineRight.get();
    if (!TeleportEnabled) {
        if (lineLeft) lineLeft->SetActive(false);
        if (lineRight) lineRight->SetActive(false);
        return;
    }
    // Wrapping needs both lines, since the jump is the distance between them.
    if (!lineLeft || !lineRight) return;
    lineLeft->SetActive(true);
    lineRight->SetActive(true);
    lineLeft->transform()->SetPosition(Vector3(camPos.x - teleportingLinesOffset, camPos.y, 0.0f));
    lineRight->transform()->SetPosition(Vector3(camPos.x + teleportingLinesOffset, camPos.y, 0.0f));
    GameObject* leftSide = leftPlayerSide.get();
    GameObject* rightSide = rightPlayerSide.get();
    if (!leftSide || !rightSide) return;

    // Read after the lines were moved, so the test follows the camera's current position.
    const float leftLineX = lineLeft->transform()->position().x;
    const float rightLineX = lineRight->transform()->position().x;
    const float between = rightLineX - leftLineX;
    const float leftX = leftSide->transform()->position().x;
    const float rightX = rightSide->transform()->position().x;
    engine::TrailRenderer* trail = tail2Rendere.get();
    if (leftX < leftLineX) {
        if (trail) trail->time = 0.0f;
        enableTailIn = 0.0f;
        if (rightX < leftLineX) {
            // With lines at -5 and 5 and markers 0.5 to each side, a player at -5.6 has its right
            // marker at -5.1 and jumps by 10 to 4.4. Its markers are then at 3.9 and 4.9, inside
            // both lines, so it doesn't jump straight back.
            Vector3 p = Position();
            SetPosition(Vector3(p.x + between, p.y, 0.0f));
        }
    } else if (rightX > rightLineX) {
        if (trail) trail->time = 0.0f;
        enableTailIn = 0.0f;
        if (leftX > rightLineX) {
            Vector3 p = Position();
            SetPosition(Vector3(p.x - between, p.y, 0.0f));
        }
    } else if (enableTailIn < enableTailSpeed) {
        // Counts the seconds spent fully between the lines; `enableTailSpeed` is therefore a
        // waiting time. Each crossing sets the count to 0, and the trail gets its length back only
        // after the wait is over.
        enableTailIn += dt;
    } else if (trail) {
        trail->time = Tail2Time;
    }
}

// Runs every frame of a teleport until the player's height reaches the end portal, then shows the
// player again and fits it to its mode.
void PlayerController::UpdateTeleportEnd() {
    GameObject* lead = mode1PlayerLead.get();
    const bool mode1 = IsMode(ControlMode::FollowFinger);
    if (lead) {
        // In mode 1 the lead goes on rising while steering is off, so it has to carry the player.
        // In the other modes the player moves by itself and the lead is brought along, ready
        // beside it if mode 1 comes next.
        if (mode1)
            SetPosition(lead->transform()->position());
        else
            lead->transform()->SetPosition(Position());
    }
    GameObject* endPortal = nullptr;
    if (GameObject* touched = portal.get())
        if (auto* p = touched->GetComponent<Portal>()) endPortal = p->endPortal.get();
    const float y = (mode1 && lead) ? lead->transform()->position().y : Position().y;
    // A portal pair that vanished during the teleport ends it where the player is, so the player
    // never stays invisible.
    if (endPortal && y < endPortal->transform()->position().y) return;
    if (engine::SpriteRenderer* sprite = playerSprite_.get()) sprite->SetEnabled(true);
    SpawnTimedEffect(teleportParticleEffect, Position());
    if (InGameManager* gm = gameManager.get()) gm->PulseScreen();
    // The fit comes before the flag is cleared, so the mode steps, the steering and the automatic
    // checkpoints resume with a body that already suits the mode. In mode 1 steering can resume
    // later in this same frame.
    WhatToSetActive();
    teleporting = false;
}

// ---------------------------------------------------------------- helpers

const ControlModeBehaviour* PlayerController::Mode() const { return BehaviourOf(*this); }

// The run controller's virtual camera takes precedence; the main camera stands in when there is no
// run controller or it has none. With neither the result is null, which the caller must check.
engine::Transform* PlayerController::CameraTransform() const {
    if (InGameManager* gm = gameManager.get())
        if (engine::VirtualCamera* vcam = gm->virtualCamera.get()) return vcam->transform();
    if (engine::Camera* cam = engine::Camera::main()) return cam->transform();
    return nullptr;
}

Vector3 PlayerController::Position() const { return transform()->position(); }

void PlayerController::SetPosition(Vector3 p) { transform()->SetPosition(p); }

// Without a run controller the run counts as not paused, so the player still moves in a scene that
// has none.
bool PlayerController::RunPaused() const {
    InGameManager* gm = gameManager.get();
    return gm && !gm->isNotPaused;
}

// A missing run controller likewise means not finished, which keeps the lead of mode 1 rising.
bool PlayerController::RunFinished() const {
    InGameManager* gm = gameManager.get();
    return gm && gm->isGameFinished;
}

// The clone is scheduled for removal after 2 seconds, so callers keep no handle to it; an unset
// effect spawns nothing.
void PlayerController::SpawnTimedEffect(const engine::Ref<GameObject>& effect, Vector3 at) {
    if (GameObject* original = effect.get()) engine::Destroy(engine::Instantiate(original, at, 0.0f), 2.0f);
}

}  // namespace vantorra
