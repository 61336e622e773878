// The scene "VantorraInfinity": cameras, bloom, the rising rig (spawner, side walls, destroyer,
// ground and backdrop), the runner, music, ad pacing and the run manager's canvas.
//
// Scene values, in one place:
// - the view is 32 units high (lens 16) and follows the runner's height only, with the runner at
//   28 % of the screen's height: it sees 23 units ahead, 2.3 s at the top speed;
// - the side walls' inner faces stand 8.3 units either side of the middle; the spawner's area is
//   20 units above the view's centre (4 above its top edge), the destroyer 22 below it (6 below
//   its bottom edge), so patterns appear and disappear out of sight;
// - the runner is drawn 1.15 units across but touches with a circle of radius 0.42: grazes are
//   forgiven;
// - a death shakes the view with 1.2 for 0.45 s.
#include "content/infinite_scene.h"

#include "content/audio_assets.h"
#include "content/physics_layers.h"
#include "content/player_rig.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/time.h"
#include "engine/world.h"
#include "infinite/backdrop_scroll.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"
#include "infinite_scene.h"
#include "play/player_trigger_col.h"
#include "shell/ads_manager.h"

namespace vantorra::content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using namespace infinite;
namespace pl = physics_layer;

constexpr float kScreenY = 0.28f;
constexpr float kSpawnerHeight = 20.0f;    // above the view's centre
constexpr float kDestroyerDepth = -22.0f;  // below the view's centre
constexpr float kWallThickness = 2.0f;
constexpr float kRigHeight = 80.0f;  // of the side walls
constexpr float kShakeIntensity = 1.2f, kShakeTime = 0.45f;
constexpr const char* kMusic = "Pulse";
constexpr float kMusicVolume = 0.6f;

engine::SpriteRenderer* DrawTiled(GameObject* go, const char* art, Vector2 cell, Vector2 size, int order) {
    auto* sprite = Draw(go, art, cell, order);
    sprite->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    sprite->size = size;
    return sprite;
}

}  // namespace

namespace infinite {

GameObject* Child(GameObject* parent, const std::string& name, Vector3 local) {
    GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
    go->transform()->SetLocalPosition(local);
    return go;
}

engine::SpriteRenderer* Draw(GameObject* go, const char* art, Vector2 size, int order, Color color) {
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(art, art, size);
    sprite->sortingOrder = order;
    sprite->color = color;
    return sprite;
}

RunCameras BuildRunCameras(engine::Transform* runner) {
    GameObject* mainObject = Child(nullptr, "Main Camera", {0.0f, 0.0f, -10.0f});
    mainObject->tag = "MainCamera";
    auto* main = mainObject->AddComponent<engine::Camera>();
    main->orthographicSize = kLensSize;
    main->backgroundColor = Color::black();
    GameObject* vcamObject = Child(nullptr, "CM vcam1", {0.0f, 0.0f, -10.0f});
    auto* vcam = vcamObject->AddComponent<engine::VirtualCamera>();
    vcam->Follow = runner;
    vcam->orthographicSize = kLensSize;
    vcam->screenY = kScreenY;
    // Sideways the view never moves while the runner is on screen (the side walls keep it there).
    vcam->deadZoneWidth = vcam->softZoneWidth = 1.0f;
    vcam->deadZoneHeight = vcam->softZoneHeight = 0.0f;
    vcam->xDamping = vcam->yDamping = 0.0f;
    vcam->frequencyGain = 2.0f;
    vcam->SnapToTarget();
    GameObject* rig = Child(vcamObject, "Rig", {0.0f, 0.0f, vcam->cameraDistance});
    return {vcam, rig};
}

Surroundings BuildSurroundings(GameObject* rig, const char* groundName) {
    Surroundings built;
    GameObject* groundObject = Child(rig, groundName, {0.0f, 0.0f, 40.0f});
    Draw(groundObject, "square", {80.0f, 80.0f}, -1000);
    built.ground = groundObject;
    struct Layer {
        const char* name;
        const char* art;
        Vector2 cell;
        float factor;
        int order;
    };
    for (const Layer& layer : {Layer{"BackdropGrid", art::kBackdropGrid, {3.0f, 3.0f}, 0.3f, -900},
                               Layer{"BackdropStreaks", art::kBackdropStreaks, {9.0f, 18.0f}, 0.75f, -890}}) {
        GameObject* go = Child(rig, layer.name, {0.0f, 0.0f, 30.0f});
        auto* sprite = DrawTiled(go, layer.art, layer.cell, {27.0f, 2.0f * kLensSize + 2.0f * layer.cell.y},
                                 layer.order);
        sprite->blend = engine::BlendMode::Additive;
        auto* scroll = go->AddComponent<BackdropScroll>();
        scroll->factor = layer.factor;
        scroll->period = layer.cell.y;
        built.walls.push_back(go);
    }
    for (float side : {-1.0f, 1.0f}) {
        GameObject* wall = Child(rig, side < 0.0f ? "LeftWall" : "RightWall",
                                 {side * (kPlayHalfWidth + kWallThickness * 0.5f), 0.0f, 0.0f});
        wall->tag = "Sidewall";
        wall->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
        wall->AddComponent<engine::BoxCollider2D>()->SetSize({kWallThickness, kRigHeight});
        auto* sprite = DrawTiled(wall, art::kWall, {kWallThickness, 4.0f}, {kWallThickness, kRigHeight}, 20);
        sprite->flipX = side > 0.0f;
        built.walls.push_back(wall);
    }
    return built;
}

ObjectSpawner* BuildSpawner(GameObject* rig) {
    GameObject* go = Child(rig, "ObjectSpawner", {0.0f, kSpawnerHeight, 0.0f});
    go->layer = pl::kIgnoreRaycast;
    go->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto* area = go->AddComponent<engine::BoxCollider2D>();
    area->SetSize({20.0f, kSpawnerAreaHeight});
    area->SetIsTrigger(true);
    go->AddComponent<ModeController>();
    auto* spawner = go->AddComponent<ObjectSpawner>();
    for (auto [name, x] :
         {std::pair{"SpawnPointLeft", -5.0f}, {"SpawnPointMiddle", 0.0f}, {"SpawnPointRight", 5.0f}})
        spawner->spawnPoint.emplace_back(Child(go, name, {x, 0.0f, 0.0f}));
    // The destroyer: a frozen dynamic body, so that it has solid contacts with the static killers
    // (a killer of family 1 goes once the destroyer has passed it) as well as trigger contacts.
    GameObject* destroyer = Child(rig, "ObjDestroyer", {0.0f, kDestroyerDepth, 0.0f});
    destroyer->tag = "ObjDestroyer";
    destroyer->layer = pl::kWater;  // never touches the runner
    auto* body = destroyer->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(0.0f);
    body->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    destroyer->AddComponent<engine::BoxCollider2D>()->SetSize({2.0f * kPlayHalfWidth - 0.5f, 1.0f});
    return spawner;
}

GameObject* BuildGlobalVolume() {
    GameObject* volumeObject = Child(nullptr, "Global Volume");
    auto* volume = volumeObject->AddComponent<engine::PostProcessVolume>();
    volume->bloom.intensity = 1.2f;
    volume->bloom.threshold = 0.55f;
    volume->chromaticAberration.intensity = 0.1f;
    return volumeObject;
}

}  // namespace infinite

namespace {

engine::TrailRenderer* Tail(GameObject* runner, const char* name, float time, float width, float alpha) {
    GameObject* go = Child(runner, name);
    auto* trail = go->AddComponent<engine::TrailRenderer>();
    trail->time = time;
    trail->startWidth = width;
    trail->endWidth = 0.0f;
    trail->startColor = Color{1.0f, 1.0f, 1.0f, alpha};
    trail->endColor = Color{1.0f, 1.0f, 1.0f, 0.0f};
    trail->minVertexDistance = 0.05f;
    trail->blend = engine::BlendMode::Additive;
    trail->sortingOrder = 8;
    return trail;
}

GameObject* BuildRunner(const engine::Ref<GameObject>& deathEffect) {
    GameObject* runner = Child(nullptr, "Player");
    runner->tag = "Player";
    runner->layer = pl::kPlayer;
    auto* body = runner->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(0.0f);
    body->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    auto* circle = runner->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(kRunnerRadius);
    circle->SetFriction(0.0f);
    Draw(runner, kArtMode1, {1.15f, 1.15f}, 12);
    auto* glow = Draw(Child(runner, "Glow"), "glow", {3.2f, 3.2f}, 9, Color{1.0f, 1.0f, 1.0f, 0.22f});
    glow->blend = engine::BlendMode::Additive;
    auto* core = Draw(Child(runner, "Core"), "particle", {0.55f, 0.55f}, 13);
    core->blend = engine::BlendMode::Additive;
    auto* pc = runner->AddComponent<PlayerCon>();
    pc->deathEffect = deathEffect;
    pc->ShakeIntensity = kShakeIntensity;
    pc->ShakeTime = kShakeTime;
    pc->tailMode1 = Tail(runner, "TailMode1", 0.3f, 0.8f, 0.45f)->gameObject();
    GameObject* tail2 = Tail(runner, "TailMode2", 0.55f, 0.55f, 0.6f)->gameObject();
    tail2->SetActive(false);
    pc->tailMode2 = tail2;
    // Sparks shed behind the runner in both modes.
    auto* sparks = Child(runner, "Sparks")->AddComponent<engine::ParticleSystem>();
    sparks->main.simulationSpace = engine::ParticleSystem::SimulationSpace::World;
    sparks->main.startLifetime = {0.3f, 0.7f};
    sparks->main.startSpeed = {0.3f, 1.2f};
    sparks->main.startSize = {0.08f, 0.25f};
    sparks->main.startColor = engine::MinMaxGradient(Color::white(), Color{0.6f, 0.9f, 1.0f, 1.0f});
    sparks->emission.rateOverTime = 45.0f;
    sparks->shape.shapeType = engine::ParticleSystem::ShapeType::Circle;
    sparks->shape.radius = 0.3f;
    sparks->sizeOverLifetime.enabled = true;
    sparks->colorOverLifetime.enabled = true;
    sparks->blend = engine::BlendMode::Additive;
    sparks->sortingOrder = 8;
    runner->AddComponent<PlayerTriggerCol>();
    return runner;
}

void BuildInfinityScene() {
    ConfigurePhysicsLayers();
    engine::Time::fixedDeltaTime = 0.02f;
    // The run waits for the start button from the scene's first frame on (the run manager's
    // scene start would stop time only after that frame had run at the old speed).
    engine::Time::timeScale = 0.0f;
    RegisterInfiniteArt();
    const PatternTemplates templates = CreatePatternTemplates();

    GameObject* runner = BuildRunner(templates.runnerDeath);
    const RunCameras cameras = BuildRunCameras(runner->transform());
    GameObject* light = Child(runner, "PlayerSpotLight");
    auto* spot = light->AddComponent<engine::Light2D>();
    spot->color = Color{0.75f, 0.85f, 1.0f, 1.0f};
    spot->intensity = 0.5f;
    spot->outerRadius = 7.0f;

    GameObject* volumeObject = BuildGlobalVolume();

    GameObject* musicObject = Child(nullptr, "MainMusic");
    auto* music = musicObject->AddComponent<engine::AudioSource>();
    music->clip = LoadAudioClip(kMusic);
    music->loop = true;
    music->volume = kMusicVolume;
    music->playOnAwake = false;
    Child(nullptr, "AdsManager")->AddComponent<AdsManager>();

    GameManager* gm = BuildInfiniteCanvas();
    const Surroundings surroundings = BuildSurroundings(cameras.rig, "Ground");
    gm->ground = surroundings.ground;
    for (GameObject* wall : surroundings.walls) gm->Walls.emplace_back(wall);
    ObjectSpawner* spawner = BuildSpawner(cameras.rig);
    GiveTemplates(*spawner, templates);
    gm->player = runner;
    gm->virtualCamera = cameras.vcam;
    gm->MainMusic = music;
    gm->globalVol = volumeObject;
    gm->PlayerSpotLight = light;
    gm->objectsResetingList = {runner, cameras.vcam->gameObject()};
}

}  // namespace

void RegisterInfinityScene() { engine::SceneManager::Register(kInfinityScene, BuildInfinityScene); }

}  // namespace vantorra::content
