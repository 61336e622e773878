// "PlayerTestScene": walls, killers, a portal pair and mode 6 line objects around the player rig.
#include "content/player_test_scene.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/physics_layers.h"
#include "content/player_rig.h"
#include "content/player_values.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/tilemap.h"
#include "engine/tilemap_collider.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"

namespace vantorra::content {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
namespace ts = player_test_scene;

namespace {

// Gives the box collider and the tiled sprite the same size, so the visible edge of a piece is the
// edge the player hits. The caller picks the physics role through layer and tag: walls keep the
// default tag, while the killer and the start portal pass their own. The returned object is
// already in the scene and may be altered further, as the start portal is.
GameObject* Block(const std::string& name, Vector3 centre, Vector2 size, const char* art, Color color,
                  const char* layer, const char* tag = "Untagged") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(centre);
    go->layer = engine::LayerMask::NameToLayer(layer);
    go->tag = tag;
    go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(art, art);
    // Tiled mode repeats the art across the size, where a plain sprite would stretch one picture
    // over a wall of 2 by 440 units.
    sprite->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    sprite->size = size;
    sprite->color = color;
    return go;
}

// Synthesises a sine tone in memory, so the scene needs no sound files. The sample count is
// truncated: 0.25 s at 22050 Hz is 5512.5, which gives 5512 samples. A length of zero gives an
// empty buffer, and the loop with its division by seconds does not run.
engine::AudioClipRef Blip(const std::string& name, float frequency, float seconds) {
    constexpr int kRate = 22050;
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The last factor falls in a straight line from 1 at the start to almost 0 at the final
        // sample, so the clip ends without a click. The peak stays within 0.3.
        samples[i] = 0.3f * std::sin(2.0f * engine::kPi * frequency * t) * (1.0f - t / seconds);
    }
    return engine::AudioClip::FromSamples(name, std::move(samples), 1, kRate);
}

// The line tile of mode 6: a thin bar in the middle of its cell.
const engine::TileBase* LineTile() {
    // Built on the first call and kept until the program ends, so the tilemap cells can share one
    // raw pointer.
    static const std::unique_ptr<engine::TileBase> tile = [] {
        auto t = std::make_unique<engine::TileBase>();
        t->name = "TestLine";
        // The sprite is a full unit tall, so tiles stacked in a column join into one unbroken bar.
        t->sprite = engine::MakeSprite("TestLine", "square", {2.0f * ts::kLineHalfWidth, 1.0f});
        // The collider follows the narrow sprite instead of the whole cell, so passing beside the
        // bar in the same cell is no contact.
        t->colliderType = engine::TileColliderType::Sprite;
        t->color = Color{0.35f, 1.0f, 0.85f, 1.0f};
        return t;
    }();
    return tile.get();
}

// Builds the scene from back to front of its dependencies: the virtual camera, check point
// template and tracker map come first, because the run manager and the player rig are given
// pointers to them at the end.
void BuildPlayerTestScene() {
    // Layers and gravity are set before any object exists, since Block turns layer names into
    // numbers as it goes.
    ConfigurePlayerTestPhysics();
    engine::World& world = engine::World::Current();
    namespace pv = player_values;

    // ---- camera rig and screen effects
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    // The camera, the virtual camera and the manager's default zoom share kLensSize, so the view
    // starts at the zoom the manager returns to. Change them together.
    camera->orthographicSize = pv::kLensSize;
    camera->backgroundColor = Color{0.03f, 0.02f, 0.08f, 1.0f};
    GameObject* vcamObject = GameObject::Create("CM vcam1");
    auto* vcam = vcamObject->AddComponent<engine::VirtualCamera>();
    vcam->orthographicSize = pv::kLensSize;
    vcam->screenY = 0.35f;       // the player low on the screen: more of the course ahead
    vcam->deadZoneWidth = 1.0f;  // the course fits the view's width: no sideways camera motion
    vcam->softZoneWidth = 1.0f;
    // With no vertical dead zone and no damping, the view follows the player's height without lag.
    vcam->deadZoneHeight = 0.0f;
    vcam->yDamping = 0.0f;
    GameObject* volumeObject = GameObject::Create("Global Volume");
    auto* volume = volumeObject->AddComponent<engine::PostProcessVolume>();
    volume->bloom.intensity = 1.0f;
    GameObject* backgroundObject = GameObject::Create("BackgroundColor", cameraObject->transform());
    // Local z 20 under a camera at z -10 puts the backdrop at world z 10, behind the course at z
    // 0. As a child of the camera it stays in view while the player climbs.
    backgroundObject->transform()->SetLocalPosition({0.0f, 0.0f, 20.0f});
    auto* background = backgroundObject->AddComponent<engine::SpriteRenderer>();
    background->sprite = engine::MakeSprite("Background", "square", {60.0f, 80.0f});
    background->color = Color{0.05f, 0.03f, 0.12f, 1.0f};
    background->sortingOrder = -100;

    // ---- sounds
    GameObject* audioObject = GameObject::Create("AudioManager");
    auto* audio = audioObject->AddComponent<AudioManager>();
    audio->sounds.push_back(Sound{"PlayerDeath1", Blip("PlayerDeath1", 180.0f, 0.25f), 0.3f, 1.0f, {}});
    audio->sounds.push_back(Sound{"PlayerDeath2", Blip("PlayerDeath2", 90.0f, 0.4f), 0.3f, 1.0f, {}});
    // A frequency of zero makes every sample sin(0) = 0, so the music entry exists under its name
    // but is not heard.
    audio->sounds.push_back(Sound{"GameMusic", Blip("GameMusic", 0.0f, 1.0f), 0.7f, 1.0f, {}});  // silence

    // ---- the course
    const Color wallColor{0.3f, 0.5f, 1.0f, 1.0f};
    // Centred at 200 and 440 tall, the walls run from y -20 to y 420.
    const float wallHeight = 440.0f, wallCentreY = 200.0f;
    // The centre lies one unit beyond kWallInnerX, half of the wall's width of 2, so the inner
    // face falls exactly on that constant. The right wall mirrors this.
    Block("LeftWall", {-ts::kWallInnerX - 1.0f, wallCentreY, 0.0f}, {2.0f, wallHeight}, "block", wallColor,
          "Platforms");
    Block("RightWall", {ts::kWallInnerX + 1.0f, wallCentreY, 0.0f}, {2.0f, wallHeight}, "block", wallColor,
          "Platforms");
    Block("Killer", ts::kKiller, {1.0f, 1.0f}, "spike", Color{1.0f, 0.25f, 0.35f, 1.0f}, "PlayerKillers",
          "PlayerKiller");
    Block("Ceiling", ts::kCeiling, {2.0f, 1.0f}, "block", wallColor, "Platforms");

    GameObject* pair = GameObject::Create("PortalPair");
    GameObject* start = Block("StartPortal", ts::kPortalStart, {2.0f, 0.5f}, "ring",
                              Color{0.4f, 0.9f, 1.0f, 1.0f}, "Ignore Raycast", "Portal");
    start->transform()->SetParent(pair->transform());
    auto* startSprite = start->GetComponent<engine::SpriteRenderer>();
    // Block left the ring tiled at 2 by 0.5. Simple mode shows one whole ring of 2 by 2, while the
    // collider keeps the flat 2 by 0.5 box.
    startSprite->drawMode = engine::SpriteRenderer::DrawMode::Simple;
    startSprite->sprite = engine::MakeSprite("StartPortal", "ring", {2.0f, 2.0f});
    // The exit gets a sprite and no collider, so touching it cannot trigger anything; it marks a
    // destination.
    GameObject* end = GameObject::Create("EndPortal", pair->transform());
    end->transform()->SetPosition(ts::kPortalEnd);
    auto* endSprite = end->AddComponent<engine::SpriteRenderer>();
    endSprite->sprite = engine::MakeSprite("EndPortal", "ring", {2.0f, 2.0f});
    endSprite->color = Color{0.8f, 0.5f, 1.0f, 1.0f};
    auto* portal = start->AddComponent<Portal>();
    portal->startPortal = start;
    portal->endPortal = end;

    // Group 1 stands at x -3 in orange and group 2 at x 3 in green. They carry a tag and a sprite
    // but no collider, so the player passes them.
    for (int group = 1; group <= 2; ++group) {
        GameObject* go = GameObject::Create("Group" + std::to_string(group) + "Block");
        go->tag = "Group" + std::to_string(group);
        go->transform()->SetPosition({group == 1 ? -3.0f : 3.0f, 75.0f, 0.0f});
        auto* sprite = go->AddComponent<engine::SpriteRenderer>();
        sprite->sprite = engine::MakeSprite("GroupBlock", "block", {2.0f, 2.0f});
        sprite->color = group == 1 ? Color{1.0f, 0.6f, 0.2f, 1.0f} : Color{0.2f, 1.0f, 0.6f, 1.0f};
    }

    // Cells are centred on whole world x (the grid is moved half a cell left).
    GameObject* gridObject = GameObject::Create("Grid");
    gridObject->transform()->SetPosition({-0.5f, 0.0f, 0.0f});
    gridObject->AddComponent<engine::Grid>();
    GameObject* tracker = GameObject::Create("PositionTracker", gridObject->transform());
    // This map stays empty and has no renderer. The player controller receives it below as its
    // positionTrackerMap, and it shares the grid with the lines, so both use the same cells.
    auto* trackerMap = tracker->AddComponent<engine::Tilemap>();
    GameObject* lines = GameObject::Create("Lines", gridObject->transform());
    lines->tag = "Mode6Line";
    lines->layer = engine::LayerMask::NameToLayer("Mode6Line");
    auto* lineMap = lines->AddComponent<engine::Tilemap>();
    lines->AddComponent<engine::TilemapRenderer>();
    // The y range includes kLineBottom and excludes kLineTop, because the tile at y fills the
    // space from y to y + 1. The casts drop fractions, so the constants need to be whole numbers
    // to keep the lines in place.
    for (float x : ts::kLineX)
        for (int y = static_cast<int>(ts::kLineBottom); y < static_cast<int>(ts::kLineTop); ++y)
            lineMap->SetTile({static_cast<int>(x), y, 0}, LineTile());
    // As a trigger the line reports contact without stopping the player.
    lines->AddComponent<engine::TilemapCollider2D>()->SetIsTrigger(true);

    // ---- the run controller and the player
    GameObject* checkPoint = world.CreateTemplate("CheckPoint");
    auto* marker = checkPoint->AddComponent<engine::SpriteRenderer>();
    marker->sprite = engine::MakeSprite("CheckPoint", "diamond", {0.6f, 0.6f});
    marker->color = Color{0.4f, 1.0f, 0.5f, 0.8f};

    GameObject* canvas = GameObject::Create("GameCanvas");
    auto* gm = canvas->AddComponent<InGameManager>();
    gm->virtualCamera = vcam;
    gm->checkPointTemplate = checkPoint;
    gm->checkPointClicksNumber = ts::kCheckPointClicksNumber;
    gm->defaultZoom = pv::kLensSize;
    // The course fits the view's width: the camera never moves sideways.
    gm->defaultDeadZoneWidth = gm->fullDeadZoneWidth = 1.0f;
    // These equal the widths set on the virtual camera above, so a change between the default and
    // full settings leaves the sideways framing as it was.
    gm->defaultSoftZoneWidth = gm->fullSoftZoneWidth = 1.0f;
    gm->pulseValue = 2.5f;
    gm->pulseLerpTimeDown = 0.6f;
    gm->killLerpTime = 1.5f;

    GameObject* rigTemplate = CreatePlayerRigTemplate();
    PlayerRig rig = SpawnPlayerRig(rigTemplate, {0.0f, 0.0f, 0.0f});
    rig.controller->positionTrackerMap = trackerMap;
    gm->playerStuff = rig.root;
    vcam->Follow = rig.player->transform();
    // Snapping needs the Follow target from the line before; it starts the view on the player
    // instead of letting it travel there.
    vcam->SnapToTarget();
}

}  // namespace

// Changes global physics state, and can be called without building the scene.
void ConfigurePlayerTestPhysics() {
    ConfigurePhysicsLayers();
    engine::Physics2D::SetGravity(player_values::kWorldGravity);
}

void RegisterPlayerTestScene() { engine::SceneManager::Register(kPlayerTestScene, BuildPlayerTestScene); }

}  // namespace vantorra::content
