// The player rig template and its effect templates.
#include "content/player_rig.h"

#include <string>

#include "content/player_values.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "play/player_controller.h"

namespace vantorra::content {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector2;
using engine::Vector3;
namespace pv = player_values;

namespace {

// Sorting orders of the rig's parts (drawn over the level's tiles).
constexpr int kTrailOrder = 8;
constexpr int kGlowOrder = 9;
constexpr int kGraphicOrder = 12;

// The position is relative to the parent, and leaving it out puts the child on the parent's
// origin. The parent is dereferenced at once, so it must not be null.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 local = {}) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetLocalPosition(local);
    return go;
}

// The art key also serves as the sprite's name. The renderer is returned so that callers can
// change what differs, such as the blend mode or the horizontal flip.
engine::SpriteRenderer* Sprite(GameObject* go, const char* art, Vector2 size, Color color, int order) {
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(std::string(art), art, size);
    sprite->color = color;
    sprite->sortingOrder = order;
    return sprite;
}

// The tail narrows to nothing and its end colour keeps the same red, green and blue with alpha 0.
// A 0.45 wide tail with alpha 0.35 thus fades out without shifting in hue.
engine::TrailRenderer* Trail(GameObject* go, float time, float width, Color color) {
    auto* trail = go->AddComponent<engine::TrailRenderer>();
    trail->time = time;
    trail->startWidth = width;
    trail->endWidth = 0.0f;
    trail->startColor = color;
    trail->endColor = Color{color.r, color.g, color.b, 0.0f};
    trail->minVertexDistance = 0.05f;
    trail->blend = engine::BlendMode::Additive;
    trail->sortingOrder = kTrailOrder;
    return trail;
}

// A particle stream in world space (particles stay where they were emitted).
ParticleSystem* Stream(GameObject* go, float rate, engine::MinMaxCurve lifetime, engine::MinMaxCurve speed,
                       engine::MinMaxCurve size, engine::MinMaxGradient color) {
    // Sets the defaults shared by continuous streams and bursts. A rate of 0 leaves emission to
    // bursts added afterwards, and callers override shape, blend or order on the returned system.
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->main.startLifetime = lifetime;
    ps->main.startSpeed = speed;
    ps->main.startSize = size;
    ps->main.startColor = color;
    ps->emission.rateOverTime = rate;
    ps->sizeOverLifetime.enabled = true;
    ps->colorOverLifetime.enabled = true;
    ps->blend = engine::BlendMode::Additive;
    ps->sortingOrder = kTrailOrder;
    return ps;
}

// A one-shot burst effect template (removed by whoever clones it, except the death effect).
GameObject* BurstTemplate(const char* name, int count, engine::MinMaxCurve speed,
                          engine::MinMaxCurve lifetime, engine::MinMaxCurve size, Color a, Color b) {
    GameObject* root = engine::World::Current().CreateTemplate(name);
    // With rate 0 the burst added below is the only source of particles.
    auto* ps = Stream(root, 0.0f, lifetime, speed, size, engine::MinMaxGradient(a, b));
    // A looping system would fire the burst again in each cycle of its duration.
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->shape.shapeType = ParticleSystem::ShapeType::Circle;
    ps->shape.radius = 0.2f;
    ps->emission.bursts.push_back({0.0f, count});
    ps->sortingOrder = kGraphicOrder + 2;
    return root;
}

// Plain pointers that carry the finished templates from their creation to the end of
// CreatePlayerRigTemplate, where they are handed to the controller. The struct does not delete
// them.
struct Effects {
    GameObject *death, *teleport, *pickup, *modeChanger, *sling;
};

// Builds each effect as its own template, outside the rig's hierarchy, so an effect can be cloned
// without cloning the player.
Effects CreateEffectTemplates() {
    Effects e{};
    e.death = BurstTemplate("PlayerDeathEffect", 70, {4.0f, 14.0f}, {0.4f, 1.0f}, {0.15f, 0.6f},
                            Color{1.0f, 1.0f, 1.0f, 1.0f}, Color{1.0f, 0.25f, 0.35f, 1.0f});
    // A slower ring of larger sparks after the first burst.
    GameObject* embers = GameObject::Create("Embers", e.death->transform());
    // As a child of the death template, this ring is cloned together with the main burst. Its 24
    // sparks start at 0.05 s and live up to 1.6 s, so the effect can last about 1.65 s, although
    // the main burst is gone after 1 s. Anything that times the death effect has to count on the
    // longer figure.
    auto* ring = Stream(embers, 0.0f, {0.8f, 1.6f}, {1.0f, 3.0f}, {0.4f, 0.9f},
                        engine::MinMaxGradient(Color{1.0f, 0.5f, 0.4f, 0.8f}, Color{1.0f, 0.9f, 0.6f, 0.8f}));
    ring->main.loop = false;
    ring->shape.shapeType = ParticleSystem::ShapeType::Circle;
    ring->emission.bursts.push_back({0.05f, 24});
    e.teleport = BurstTemplate("TeleportEffect", 48, {5.0f, 9.0f}, {0.25f, 0.5f}, {0.15f, 0.4f},
                               Color{0.4f, 0.9f, 1.0f, 1.0f}, Color{0.8f, 0.5f, 1.0f, 1.0f});
    e.pickup = BurstTemplate("PickupEffect", 36, {3.0f, 7.0f}, {0.3f, 0.6f}, {0.2f, 0.45f},
                             Color{1.0f, 0.9f, 0.3f, 1.0f}, Color{1.0f, 1.0f, 0.8f, 1.0f});
    e.modeChanger = BurstTemplate("ModeChangerEffect", 40, {4.0f, 8.0f}, {0.3f, 0.6f}, {0.2f, 0.5f},
                                  Color{1.0f, 0.35f, 0.9f, 1.0f}, Color{0.5f, 0.6f, 1.0f, 1.0f});
    e.sling = BurstTemplate("SlingEffect", 28, {2.0f, 6.0f}, {0.2f, 0.45f}, {0.15f, 0.35f},
                            Color{1.0f, 1.0f, 1.0f, 1.0f}, Color{0.6f, 0.9f, 1.0f, 1.0f});
    return e;
}

}  // namespace

// Assembles the complete rig once, as a template for SpawnPlayerRig to clone. The art is
// registered first because the sprites below refer to it by key; keys already in the catalogue are
// skipped, so calling this again does not register them twice. The controller is added early, and
// each later section stores its new parts in the controller's fields.
GameObject* CreatePlayerRigTemplate() {
    RegisterPlayerArt();
    const Effects effects = CreateEffectTemplates();
    const Color white = Color::white();

    // The root holds two kinds of children. Parts under "Player" follow its movement and rotation,
    // while walls, lines, gradients and the other helpers are its siblings and have to be
    // positioned separately.
    GameObject* root = engine::World::Current().CreateTemplate("PlayerStuff");
    GameObject* player = Child(root, "Player");
    player->tag = "Player";
    // Resolved by name, so the result depends on the layer names being set at this moment.
    player->layer = engine::LayerMask::NameToLayer("Player");

    // ---- body: mode 1 starts with the circle and a fully frozen body
    auto* body = player->AddComponent<engine::Rigidbody2D>();
    body->SetMass(pv::kPlayerMass);
    body->SetGravityScale(0.0f);
    body->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    auto* circle = player->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(pv::kPlayerRadius);
    circle->SetFriction(0.0f);
    // All three collider shapes sit on the same object from the start, and only the circle is left
    // enabled. A change of shape is then a matter of switching colliders, and leaving two enabled
    // would merge their outlines.
    auto* box = player->AddComponent<engine::BoxCollider2D>();
    box->SetSize({pv::kBoxSize, pv::kBoxSize});
    box->SetFriction(0.0f);
    box->SetEnabled(false);
    auto* edge = player->AddComponent<engine::EdgeCollider2D>();
    const float r = pv::kPlayerRadius;
    // An edge collider is an open chain of points, so the first point is repeated at the end to
    // close the fourth side. The corners lie at distance r on the axes and touch the circle's
    // outline.
    edge->SetPoints({{0.0f, r}, {r, 0.0f}, {0.0f, -r}, {-r, 0.0f}, {0.0f, r}});  // mode 2's diamond
    edge->SetFriction(0.0f);
    edge->SetEnabled(false);
    Sprite(player, "glow", {2.4f, 2.4f}, Color{1.0f, 1.0f, 1.0f, 0.12f}, kGlowOrder)->blend =
        engine::BlendMode::Additive;
    // The tuning values are applied before the object references are filled in below.
    auto* pc = player->AddComponent<PlayerController>();
    player_values::Apply(*pc);

    // ---- mode graphics
    const char* arts[6] = {kArtMode1, kArtMode2, kArtMode3, kArtMode4, kArtMode5, kArtMode6};
    // The order of this loop matters: index k holds the graphic of mode k + 1, so graphics[0]
    // belongs to mode 1 and graphics[5] to mode 6. Only k = 0 stays active, matching the circle
    // collider and the tail that are on at the start.
    for (int k = 0; k < 6; ++k) {
        GameObject* g = Child(player, "Mode" + std::to_string(k + 1) + "Graphic");
        const float size = k == 5 ? 0.8f : 1.25f;  // mode 6 plays with a smaller collider
        Sprite(g, arts[k], {size, size}, k == 5 ? kMode6Color : white, kGraphicOrder);
        g->SetActive(k == 0);
        pc->graphics.emplace_back(g);
    }
    GameObject* mode1 = pc->graphics[0].get();
    // The core hangs under the mode 1 graphic, so it disappears whenever that graphic is
    // deactivated.
    GameObject* core = Child(mode1, "Core");
    Sprite(core, "particle", {0.55f, 0.55f}, white, kGraphicOrder + 1)->blend = engine::BlendMode::Additive;
    pc->parentGraphic = mode1;
    pc->childGraphic = core;

    // ---- points
    pc->rayTop = Child(player, "RayTop", {0.0f, pv::kRayOriginOffset});
    // The ray points come in pairs mirrored about the player's centre. As children of the player
    // they turn with it, so "top" and "bottom" are meant in the player's own frame.
    pc->rayBottom = Child(player, "RayBottom", {0.0f, -pv::kRayOriginOffset});
    pc->rayTop2 = Child(player, "RayTop2", {0.0f, pv::kRayOriginOffset2});
    pc->rayBottom2 = Child(player, "RayBottom2", {0.0f, -pv::kRayOriginOffset2});
    pc->leftPlayerSide = Child(player, "LeftPlayerSide", {-pv::kPlayerRadius, 0.0f});
    pc->rightPlayerSide = Child(player, "RightPlayerSide", {pv::kPlayerRadius, 0.0f});
    pc->endDestination = Child(player, "EndDestination");
    GameObject* lineObject = Child(player, "DestinationLine");
    // The line grows from 0.08 to 0.3 in width and from 0.25 to 0.95 in alpha, so its far end
    // stands out. Its object stays active and only the renderer is disabled; the controller keeps
    // the renderer itself, which is what has to be enabled to show it.
    auto* line = lineObject->AddComponent<engine::LineRenderer>();
    line->startWidth = 0.08f;
    line->endWidth = 0.3f;
    line->startColor = Color{1.0f, 1.0f, 1.0f, 0.25f};
    line->endColor = Color{1.0f, 1.0f, 1.0f, 0.95f};
    line->blend = engine::BlendMode::Additive;
    line->sortingOrder = kGraphicOrder - 1;
    line->SetEnabled(false);
    pc->destinationLine = line;

    // ---- tails
    GameObject* tail1 = Child(player, "TailMode1");
    // This tail is not deactivated, because the rig starts in mode 1. The tails of the other modes
    // begin switched off.
    Trail(tail1, pv::kTailMode1Time, 0.45f, Color{1.0f, 1.0f, 1.0f, 0.35f});
    pc->tailMode1 = tail1;
    GameObject* tail2 = Child(player, "TailMode2");
    Trail(tail2, pv::kTailMode2Time, 0.4f, Color{1.0f, 1.0f, 1.0f, 0.4f});
    tail2->SetActive(false);
    pc->tailMode2 = tail2;
    // Both fields refer to the same object, so switching it through one also changes what the
    // other sees.
    pc->Tail2 = tail2;
    GameObject* tail3 = Child(player, "TailMode3");
    auto* sparks = Stream(tail3, 90.0f, {0.15f, 0.35f}, {2.0f, 5.0f}, {0.1f, 0.3f},
                          engine::MinMaxGradient(white, Color{0.6f, 0.9f, 1.0f, 1.0f}));
    sparks->shape.shapeType = ParticleSystem::ShapeType::Circle;
    sparks->shape.radius = 0.45f;
    // Two switches are off here: the emission and, on the next line, the object. Activating the
    // object alone produces no sparks until emission is enabled as well.
    sparks->emission.enabled = false;
    tail3->SetActive(false);
    pc->TailMode3 = tail3;
    GameObject* tail4 = Child(player, "TailMode4", {0.0f, -0.35f});
    // The flame's length follows from speed times lifetime: 15 units per second for 0.08 to 0.16 s
    // gives about 1.2 to 2.4 units. Changing either value alone changes the reach.
    auto* flame = Stream(tail4, 120.0f, {0.08f, 0.16f}, 15.0f, {0.2f, 0.5f},
                         engine::MinMaxGradient(Color{1.0f, 0.8f, 0.4f, 1.0f}, white));
    flame->shape.angle = 12.0f;
    flame->shape.radius = 0.15f;
    flame->shape.rotation = 180.0f;  // out of the nozzle, downwards
    tail4->SetActive(false);
    pc->tailMode4 = tail4;
    for (int side = 0; side < 2; ++side) {
        // The boosters are children of the mode 4 tail and go on and off with it. Their offsets
        // add to the tail's own: 0.15 on top of -0.35 puts them at y = -0.2 from the player, 0.4
        // to either side.
        GameObject* booster =
            Child(tail4, side == 0 ? "SideTailUp" : "SideTailDown", {side == 0 ? -0.4f : 0.4f, 0.15f});
        auto* ps = Stream(booster, 80.0f, {0.08f, 0.14f}, 15.0f, {0.15f, 0.35f},
                          engine::MinMaxGradient(Color{0.4f, 1.0f, 0.6f, 1.0f}, white));
        ps->shape.angle = 10.0f;
        ps->shape.radius = 0.08f;
        ps->shape.rotation = 180.0f;
        // Activating the mode 4 tail lights only the main flame; each booster waits for its own
        // emission to be enabled.
        ps->emission.enabled = false;
        (side == 0 ? pc->sideTailUp : pc->sideTailDown) = booster;
    }
    GameObject* tail5 = Child(player, "TailMode5");
    Trail(tail5, pv::kTailMode5Time, 0.4f, Color{1.0f, 1.0f, 1.0f, 0.4f});
    tail5->SetActive(false);
    pc->tailMode5 = tail5;
    for (int i = 0; i < 2; ++i) {
        // These two objects stay active with emission on, unlike the mode tails. The controller
        // receives the particle systems rather than their objects.
        GameObject* go = Child(player, i == 0 ? "ParticleTrail1" : "ParticleTrail2");
        // Styled from the stored appearance at scene start; these are the looks before that.
        auto* ps = Stream(go, 120.0f, {0.5f, 1.0f}, 0.4f, {0.2f, 0.8f}, engine::MinMaxGradient(white));
        ps->shape.angle = 8.0f;
        ps->shape.radius = 0.2f;
        ps->shape.rotation = 180.0f;
        // Hundreds of particles overlap: blended, not added, so the stored colours stay visible.
        // The stored sizes (up to 3) are read at a third of their size: the trail is about as wide
        // as the player at its head and thins out behind it.
        ps->blend = engine::BlendMode::Alpha;
        ps->colorOverLifetime.start = Color{1.0f, 1.0f, 1.0f, 0.35f};
        // A stored size of 3 starts at about 3 × 0.33 = 0.99 units.
        ps->sizeOverLifetime.start = 0.33f;
        ps->sortingOrder = kTrailOrder - 1;
        (i == 0 ? pc->particleSystem1 : pc->particleSystem2) = ps;
    }

    // ---- helpers beside the player
    pc->mode1PlayerLead = Child(root, "PlayerLead");
    pc->lookDirector = Child(root, "LookDirector");
    // Both side walls use this one layer; there is no separate lookup for the right one.
    const int wallLayer = engine::LayerMask::NameToLayer("LeftWallCollider");
    for (int side = 0; side < 2; ++side) {
        GameObject* wall = Child(root, side == 0 ? "LeftWallCollider" : "RightWallCollider");
        wall->layer = wallLayer;
        // Tall enough to cover the player's centre line: a sling or hop ray into a wall meets this
        // marker first, so a death there happens at the wall's face.
        auto* marker = wall->AddComponent<engine::BoxCollider2D>();
        // Centred on the wall object, the height of 1.4 reaches 0.7 up and 0.7 down.
        marker->SetSize({0.2f, 1.4f});
        // As a trigger the marker can be detected without physically stopping anything.
        marker->SetIsTrigger(true);
        auto* spark = wall->AddComponent<engine::Light2D>();
        spark->color = Color{0.5f, 0.9f, 1.0f, 1.0f};
        spark->intensity = 0.45f;
        spark->outerRadius = 0.9f;
        // The marker and its light share this object, so activating the wall turns on both
        // together.
        wall->SetActive(false);
        (side == 0 ? pc->leftWallCollider : pc->rightWallCollider) = wall;
    }
    for (int side = 0; side < 2; ++side) {
        GameObject* wrap = Child(root, side == 0 ? "LineLeft" : "LineRight");
        Sprite(wrap, "line", {44.0f, 0.35f}, Color{0.6f, 0.9f, 1.0f, 0.8f}, kGraphicOrder)->blend =
            engine::BlendMode::Additive;
        // The line art is laid out horizontally at 44 by 0.35, and the quarter turn makes it a 44
        // unit tall vertical line. The gradient below is already created upright and needs no
        // turn.
        wrap->transform()->SetLocalEulerZ(90.0f);
        wrap->SetActive(false);
        (side == 0 ? pc->LineLeft : pc->LineRight) = wrap;
        GameObject* gradient = Child(root, side == 0 ? "GradientLeft" : "GradientRight");
        // The art is white, so this colour turns it into a black shade. Its alpha falls with the
        // square of the distance: 0.55 at the opaque edge, but only 0.55 × 0.25 ≈ 0.14 halfway
        // across.
        auto* shade = Sprite(gradient, kArtEdgeGradient, {1.6f, 44.0f}, Color{0.0f, 0.0f, 0.0f, 0.55f},
                             kGraphicOrder + 3);
        // The art is opaque on its left, so the right-hand copy is mirrored to put its dark edge
        // on the outside.
        shade->flipX = side == 1;
        (side == 0 ? pc->GradientLeft : pc->GradientRight) = gradient;
    }
    // Placed under the root, so the light does not follow the player by itself.
    GameObject* tileLight = Child(root, "TileLight");
    auto* light = tileLight->AddComponent<engine::Light2D>();
    light->color = Color{0.7f, 0.85f, 1.0f, 1.0f};
    light->intensity = 0.3f;
    light->outerRadius = 2.0f;
    pc->TileLight = tileLight;

    // ---- effects
    pc->deathEffect = effects.death;
    // The controller is given the templates themselves, not instances; they must be cloned for
    // each use, or later effects would start from an altered original.
    pc->teleportParticleEffect = effects.teleport;
    pc->CeeParticleEffect = effects.pickup;
    pc->ModeChangerEffect = effects.modeChanger;
    pc->playerSlingEffect = effects.sling;
    return root;
}

// Clones the template at the start position without rotation and collects the parts callers need.
// The controller is fetched from the clone, so changes made through the returned rig do not go to
// the template's controller.
PlayerRig SpawnPlayerRig(const GameObject* rigTemplate, Vector3 start) {
    PlayerRig rig;
    rig.root = engine::Instantiate(rigTemplate, start, 0.0f);
    rig.root->name = "PlayerStuff";
    // The lookup relies on the child name given in CreatePlayerRigTemplate; renaming it there has
    // to be matched here. If the child is not found, rig.player and rig.controller are left
    // unassigned, although the root is still returned.
    if (engine::Transform* player = rig.root->transform()->Find("Player")) {
        rig.player = player->gameObject();
        rig.controller = rig.player->GetComponent<PlayerController>();
    }
    return rig;
}

}  // namespace vantorra::content
