// The spawner's templates of the infinite mode: five families of obstacle patterns, the two
// switchers and the bursts.
//
// Every pattern is fair at every speed up to 2 (the view then scrolls 10 units a second):
// - game mode 1 (the runner follows the finger): a free way at least 4.6 units wide (the runner is
//   0.84 across), and 4 units of free height between patterns, so a swipe across the view always
//   fits between two of them;
// - game mode 2 (the runner zigzags at 45 degrees): gaps at least 5 wide and 6.5 units of free
//   height between patterns, enough to cross from any gap to the next one's; the pieces keep at
//   least 1.5 units from the side walls on one side of every gap;
// - mines (game mode 1, family 3) stand 4.5 apart; saws spin slowly and their reach is drawn.
// Killers are solid, tagged "PlayerKiller", on "PlayerKillers", with their sprite on the tagged
// object (the palette colours it); platforms ("Wall3", on "Platforms") are harmless and drawn as
// glass.
#include <cmath>
#include <string>
#include <vector>

#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "infinite/object_spawner.h"
#include "infinite/spawned_parts.h"
#include "infinite_scene.h"
#include "play/scene_effects.h"

namespace vantorra::content::infinite {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace pl = physics_layer;

constexpr float kMarginMode1 = 3.5f;
constexpr float kMarginMode2 = 6.0f;
constexpr float kMarginSwitcher = 4.0f;
constexpr float kTriggerWidth = 4.0f;
constexpr float kBarLength = 20.0f;  // gate bars reach from the gap to well under the side walls
constexpr int kKillerOrder = 6, kPlatformOrder = 5, kGlowOrder = 4;
constexpr float kMineShakeIntensity = 0.5f, kMineShakeTime = 0.25f;

// What one pattern is made of; `root` is its template.
struct Pattern {
    GameObject* root;
    bool removeKillersOneByOne;  // killers carry Mode1Type1Obj (game mode 1, family 1)
    engine::Ref<GameObject> mineBurst;
};

// The template root: content rises from it over `height`; its "Mode1Type1" trigger reaches
// `margin` further down and up.
Pattern NewPattern(const std::string& name, float height, float margin, bool oneByOne = false) {
    GameObject* root = engine::World::Current().CreateTemplate(name);
    root->tag = "Mode1Type1";
    root->layer = pl::kIgnoreRaycast;
    auto* trigger = root->AddComponent<engine::BoxCollider2D>();
    trigger->SetSize({kTriggerWidth, height + 2.0f * margin});
    trigger->SetOffset({0.0f, height * 0.5f});
    trigger->SetIsTrigger(true);
    root->AddComponent<DeleteObstacle>();
    return {root, oneByOne, {}};
}

GameObject* Piece(GameObject* parent, const std::string& name, Vector2 at, float degrees = 0.0f) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetLocalPosition({at.x, at.y, 0.0f});
    go->transform()->SetLocalEulerZ(degrees);
    return go;
}

engine::SpriteRenderer* Draw(GameObject* go, const char* art, Vector2 size, int order) {
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(art, art, size);
    sprite->sortingOrder = order;
    return sprite;
}

GameObject* Killer(const Pattern& p, GameObject* parent, const std::string& name, Vector2 at,
                   float degrees = 0.0f) {
    GameObject* go = Piece(parent, name, at, degrees);
    go->tag = "PlayerKiller";
    go->layer = pl::kPlayerKillers;
    if (p.removeKillersOneByOne) go->AddComponent<Mode1Type1Obj>();
    return go;
}

// A bar of killer crates (one crate per unit).
void Crates(const Pattern& p, GameObject* parent, Vector2 centre, Vector2 size, float degrees = 0.0f) {
    GameObject* go = Killer(p, parent, "Crates", centre, degrees);
    go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    auto* sprite = Draw(go, "tile_killer", {1.0f, 1.0f}, kKillerOrder);
    sprite->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    sprite->size = size;
}

// A gate: two bars of thickness `thickness` at height `y`, the gap of `gap` centred at `x`.
void Gate(const Pattern& p, float x, float y, float gap, float thickness = 1.0f) {
    for (float side : {-1.0f, 1.0f})
        Crates(p, p.root, {x + side * (gap * 0.5f + kBarLength * 0.5f), y}, {kBarLength, thickness});
}

// A spinning saw with the soft halo of its reach.
void Saw(const Pattern& p, GameObject* parent, Vector2 at, float radius, float spin) {
    GameObject* go = Killer(p, parent, "Saw", at);
    go->AddComponent<engine::CircleCollider2D>()->SetRadius(radius * 0.85f);
    Draw(go, "tile_saw", {2.0f * radius, 2.0f * radius}, kKillerOrder);
    auto* turn = go->AddComponent<orbit>();
    turn->target = go;
    turn->speed = spin;
    GameObject* halo = Piece(go, "Halo", {});
    auto* glow = Draw(halo, "glow", {3.2f * radius, 3.2f * radius}, kGlowOrder);
    glow->color = Color{1.0f, 1.0f, 1.0f, 0.16f};
    glow->blend = engine::BlendMode::Additive;
}

// A mine: it blows up when the runner hits it.
void Mine(const Pattern& p, Vector2 at, float radius = 0.8f) {
    GameObject* go = Killer(p, p.root, "Mine", at);
    go->AddComponent<engine::CircleCollider2D>()->SetRadius(radius * 0.8f);
    Draw(go, art::kMine, {2.0f * radius, 2.0f * radius}, kKillerOrder);
    auto* exploder = go->AddComponent<SpikeExploder>();
    exploder->deathEffect = p.mineBurst;
    exploder->ShakeIntensity = kMineShakeIntensity;
    exploder->ShakeTime = kMineShakeTime;
    auto* turn = go->AddComponent<orbit>();
    turn->target = go;
    turn->speed = 40.0f;
    auto* light = Piece(go, "Light", {})->AddComponent<engine::Light2D>();
    light->color = Color{1.0f, 0.6f, 0.4f, 1.0f};
    light->intensity = 0.35f;
    light->outerRadius = 2.4f * radius;
}

// A harmless glass platform.
void Platform(const Pattern& p, Vector2 centre, Vector2 size) {
    GameObject* go = Piece(p.root, "Platform", centre);
    go->tag = "Wall3";
    go->layer = pl::kPlatforms;
    go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    auto* sprite = Draw(go, "tile_glass", {1.0f, 1.0f}, kPlatformOrder);
    sprite->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    sprite->size = size;
}

// ---------------------------------------------------------------- game mode 1

std::vector<engine::Ref<GameObject>> ScatterFamily() {
    std::vector<engine::Ref<GameObject>> out;
    {
        Pattern p = NewPattern("SawPair", 2.0f, kMarginMode1, true);
        Saw(p, p.root, {-2.6f, 1.0f}, 0.9f, 160.0f);
        Saw(p, p.root, {2.6f, 1.0f}, 0.9f, -160.0f);
        out.emplace_back(p.root);
    }
    {
        Pattern p = NewPattern("SawStairs", 5.0f, kMarginMode1, true);
        Saw(p, p.root, {-3.0f, 0.8f}, 0.8f, 150.0f);
        Saw(p, p.root, {0.0f, 2.5f}, 0.8f, -150.0f);
        Saw(p, p.root, {3.0f, 4.2f}, 0.8f, 150.0f);
        out.emplace_back(p.root);
    }
    {
        Pattern p = NewPattern("CrateBar", 1.0f, kMarginMode1, true);
        Crates(p, p.root, {0.0f, 0.5f}, {6.0f, 1.0f});
        out.emplace_back(p.root);
    }
    {
        // Two crates turning slowly around a saw hub.
        Pattern p = NewPattern("Spinner", 5.4f, kMarginMode1, true);
        GameObject* arm = Piece(p.root, "Arm", {0.0f, 2.7f});
        auto* turn = arm->AddComponent<orbit>();
        turn->target = arm;
        turn->speed = 70.0f;
        Saw(p, arm, {0.0f, 0.0f}, 0.7f, -200.0f);
        Crates(p, arm, {-2.2f, 0.0f}, {1.0f, 1.0f});
        Crates(p, arm, {2.2f, 0.0f}, {1.0f, 1.0f});
        out.emplace_back(p.root);
    }
    return out;
}

// Spawned in a band 1 unit narrower on each side, so their gaps always lie inside the walls.
std::vector<engine::Ref<GameObject>> WallFamily() {
    std::vector<engine::Ref<GameObject>> out;
    {
        Pattern p = NewPattern("Gate", 1.0f, kMarginMode1);
        Gate(p, 0.0f, 0.5f, 4.8f);
        out.emplace_back(p.root);
    }
    {
        Pattern p = NewPattern("Slalom", 7.0f, kMarginMode1);
        Gate(p, -2.0f, 0.5f, 4.8f);
        Gate(p, 2.0f, 6.5f, 4.8f);
        out.emplace_back(p.root);
    }
    {
        // A glass platform whose long edges are lined with small saws.
        Pattern p = NewPattern("SpikedPlatform", 2.4f, kMarginMode1);
        Platform(p, {0.0f, 1.2f}, {6.0f, 0.8f});
        for (int i = 0; i < 6; ++i) {
            const float x = -2.5f + static_cast<float>(i);
            Saw(p, p.root, {x, 0.45f}, 0.42f, 220.0f);
            Saw(p, p.root, {x, 1.95f}, 0.42f, -220.0f);
        }
        out.emplace_back(p.root);
    }
    return out;
}

std::vector<engine::Ref<GameObject>> MineFamily(const engine::Ref<GameObject>& burst) {
    std::vector<engine::Ref<GameObject>> out;
    auto make = [&](const char* name, float height, std::vector<Vector2> mines) {
        Pattern p = NewPattern(name, height, kMarginMode1);
        p.mineBurst = burst;
        for (Vector2 at : mines) Mine(p, at);
        out.emplace_back(p.root);
    };
    make("MineRow", 1.6f, {{-4.5f, 0.8f}, {0.0f, 0.8f}, {4.5f, 0.8f}});
    make("MineDiamond", 6.0f, {{0.0f, 0.8f}, {-3.2f, 3.0f}, {3.2f, 3.0f}, {0.0f, 5.2f}});
    make("MineV", 5.0f, {{-4.5f, 4.2f}, {-2.25f, 2.5f}, {0.0f, 0.8f}, {2.25f, 2.5f}, {4.5f, 4.2f}});
    return out;
}

// ---------------------------------------------------------------- game mode 2

std::vector<engine::Ref<GameObject>> GateFamily() {
    std::vector<engine::Ref<GameObject>> out;
    {
        Pattern p = NewPattern("WideGate", 0.8f, kMarginMode2);
        Gate(p, 0.0f, 0.4f, 5.6f, 0.8f);
        out.emplace_back(p.root);
    }
    {
        Pattern p = NewPattern("GatePair", 8.0f, kMarginMode2);
        Gate(p, -1.0f, 0.4f, 5.0f, 0.8f);
        Gate(p, 1.0f, 7.6f, 5.0f, 0.8f);
        out.emplace_back(p.root);
    }
    {
        Pattern p = NewPattern("Steps", 7.0f, kMarginMode2);
        Crates(p, p.root, {-4.0f, 0.4f}, {3.0f, 0.8f});
        Crates(p, p.root, {0.0f, 3.5f}, {3.0f, 0.8f});
        Crates(p, p.root, {4.0f, 6.6f}, {3.0f, 0.8f});
        out.emplace_back(p.root);
    }
    return out;
}

std::vector<engine::Ref<GameObject>> PillarFamily() {
    std::vector<engine::Ref<GameObject>> out;
    {
        Pattern p = NewPattern("Diamond", 3.4f, kMarginMode2);
        Crates(p, p.root, {0.0f, 1.7f}, {2.4f, 2.4f}, 45.0f);
        out.emplace_back(p.root);
    }
    {
        Pattern p = NewPattern("Pillars", 4.0f, kMarginMode2);
        Crates(p, p.root, {-3.0f, 2.0f}, {1.0f, 4.0f});
        Crates(p, p.root, {3.0f, 2.0f}, {1.0f, 4.0f});
        out.emplace_back(p.root);
    }
    {
        Pattern p = NewPattern("SawTwins", 2.0f, kMarginMode2);
        Saw(p, p.root, {-3.0f, 1.0f}, 0.9f, 160.0f);
        Saw(p, p.root, {3.0f, 1.0f}, 0.9f, -160.0f);
        out.emplace_back(p.root);
    }
    return out;
}

// ---------------------------------------------------------------- switchers and bursts

// A gate of light across the whole view: passing it switches the runner into game mode `mode`.
GameObject* SwitcherTemplate(int mode) {
    const Color color = kModeColors[mode - 1];
    Pattern p = NewPattern(mode == 1 ? "FollowSwitcher" : "ZigzagSwitcher", 1.2f, kMarginSwitcher);
    GameObject* band = Piece(p.root, "Switcher", {0.0f, 0.6f});
    band->tag = "Switcher";
    band->layer = pl::kIgnoreRaycast;
    auto* trigger = band->AddComponent<engine::BoxCollider2D>();
    trigger->SetSize({kBarLength * 2.0f, 0.6f});
    trigger->SetIsTrigger(true);
    auto* beam = Draw(band, art::kGate, {kBarLength, 1.4f}, kKillerOrder + 1);
    beam->color = Color{color.r, color.g, color.b, 0.9f};
    beam->blend = engine::BlendMode::Additive;
    GameObject* chevrons = Piece(band, "Chevrons", {0.0f, 1.1f});
    auto* row = Draw(chevrons, art::kChevron, {1.0f, 1.0f}, kKillerOrder + 1);
    row->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    row->size = {2.0f * kPlayHalfWidth, 1.0f};
    row->color = Color{color.r, color.g, color.b, 0.55f};
    row->blend = engine::BlendMode::Additive;
    GameObject* badge = Piece(band, "Badge", {0.0f, 0.0f});
    Draw(badge, "switcher", {2.2f, 2.2f}, kKillerOrder + 2)->color = color;
    GameObject* glyph = Piece(badge, "Glyph", {0.0f, 0.0f});
    Draw(glyph, mode == 1 ? art::kFinger : art::kZigzag, {1.3f, 1.3f}, kKillerOrder + 3)->color =
        Color{0.04f, 0.03f, 0.1f, 1.0f};
    auto* label = Piece(band, "Label", {0.0f, -1.5f})->AddComponent<engine::TextMesh>();
    label->text = mode == 1 ? "FOLLOW" : "ZIGZAG";
    label->fontSize = 0.9f;
    label->color = color;
    label->sortingOrder = kKillerOrder + 2;
    auto* light = Piece(band, "Light", {})->AddComponent<engine::Light2D>();
    light->color = color;
    light->intensity = 0.9f;
    light->outerRadius = 5.0f;
    return p.root;
}

GameObject* Burst(const char* name, int count, Color a, Color b) {
    GameObject* root = engine::World::Current().CreateTemplate(name);
    auto* ps = root->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = {0.4f, 1.1f};
    ps->main.startSpeed = {3.0f, 13.0f};
    ps->main.startSize = {0.15f, 0.6f};
    ps->main.startColor = engine::MinMaxGradient(a, b);
    ps->main.simulationSpace = engine::ParticleSystem::SimulationSpace::World;
    ps->emission.rateOverTime = 0.0f;
    ps->emission.bursts.push_back({0.0f, count});
    ps->shape.shapeType = engine::ParticleSystem::ShapeType::Circle;
    ps->shape.radius = 0.25f;
    ps->sizeOverLifetime.enabled = true;
    ps->colorOverLifetime.enabled = true;
    ps->blend = engine::BlendMode::Additive;
    ps->sortingOrder = kKillerOrder + 5;
    auto* flash = root->AddComponent<engine::Light2D>();
    flash->color = b;
    flash->intensity = 0.8f;
    flash->outerRadius = 3.0f;
    return root;
}

}  // namespace

PatternTemplates CreatePatternTemplates() {
    RegisterInfiniteArt();
    PatternTemplates t;
    t.runnerDeath =
        Burst("RunnerDeathEffect", 80, Color{1.0f, 1.0f, 1.0f, 1.0f}, Color{1.0f, 0.35f, 0.45f, 1.0f});
    t.mineBurst = Burst("MineBurst", 50, Color{1.0f, 0.85f, 0.4f, 1.0f}, Color{1.0f, 0.4f, 0.2f, 1.0f});
    t.m1t1 = ScatterFamily();
    t.m1t2 = WallFamily();
    t.m1t3 = MineFamily(t.mineBurst);
    t.m2t1 = GateFamily();
    t.m2t2 = PillarFamily();
    t.switchers = {SwitcherTemplate(1), SwitcherTemplate(2)};
    return t;
}

void GiveTemplates(ObjectSpawner& spawner, const PatternTemplates& t) {
    spawner.objectToSpawnM1T1 = t.m1t1;
    spawner.objectToSpawnM1T2 = t.m1t2;
    spawner.objectToSpawnM1T3 = t.m1t3;
    spawner.objectToSpawnM2T1 = t.m2t1;
    spawner.objectToSpawnM2T2 = t.m2t2;
    spawner.modeSwitcher = t.switchers;
}

}  // namespace vantorra::content::infinite
