// The run rig of the level scenes: physics settings, the camera rig and post-processing, the
// background and its parallax layers, the playfield, the player, sounds and ad pacing.
//
// Scene values of the run (the camera framing widths, zoom rates and screen effects) are chosen
// here, in one place:
// - the lens size is 18 (a view 36 units high); zoom rates are 0.3 back to the default;
// - the camera frames the player at 35 % of the screen's height with no vertical slack; sideways
//   it keeps a dead zone of 10 % (soft zone 60 %) of the width, in control mode 1 of 80 % (soft
//   90 %) so the finger-led player can move across the view without dragging the camera;
// - a screen pulse lifts the bloom to 2.4 and eases back at rate 0.6; the death fade reaches its
//   end in about two seconds (rate 1.5) and darkens the view to 55 %.
#include "level_run_rig.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content/audio_assets.h"
#include "content/object_templates.h"
#include "content/physics_layers.h"
#include "content/player_rig.h"
#include "content/player_values.h"
#include "content/tile_catalogue.h"
#include "engine/art.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/world.h"
#include "levels/level_data.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "play/player_coll.h"
#include "play/player_controller.h"
#include "shell/ads_manager.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra::content::level_run {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
namespace pv = player_values;

namespace {

constexpr float kDefaultDeadZoneWidth = 0.1f, kDefaultSoftZoneWidth = 0.6f;
constexpr float kFullDeadZoneWidth = 0.8f, kFullSoftZoneWidth = 0.9f;
constexpr float kDefaultZoomLerpTime = 0.3f;
constexpr float kPulseValue = 2.4f, kPulseLerpTimeDown = 0.6f;
constexpr float kKillLerpTime = 1.5f;
constexpr float kBloomIntensity = 1.1f, kBloomThreshold = 0.55f, kChromaticAberration = 0.12f;
constexpr int kCheckPointClicksNumber = 2;
constexpr Color kDefaultBaseColor{0.05f, 0.03f, 0.12f, 1.0f};
// The parallax layers cover this much of the course (longer levels run past them into the plain
// background colour).
constexpr float kParallaxHeight = 1600.0f;

engine::AudioClipRef Clip(const std::string& name) { return LoadAudioClip(name); }

GameObject* SpriteObject(const std::string& name, engine::Transform* parent, const char* art, Vector2 size,
                         Color color, int order) {
    GameObject* go = GameObject::Create(name, parent);
    auto* sprite = go->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite(art, art, size);
    sprite->color = color;
    sprite->sortingOrder = order;
    return go;
}

struct CameraRig {
    engine::Camera* main = nullptr;
    engine::Camera* second = nullptr;
    engine::VirtualCamera* vcam = nullptr;
    engine::SpriteRenderer* background = nullptr;
};

// "Main Camera" is the camera the virtual camera drives (and input maps through); it only clears.
// Its child "Second Camera" draws the world, so the rotation effect turns the whole view.
CameraRig BuildCameras() {
    CameraRig rig;
    GameObject* mainObject = GameObject::Create("Main Camera");
    mainObject->tag = "MainCamera";
    mainObject->transform()->SetPosition({0.0f, 0.0f, -10.0f});
    rig.main = mainObject->AddComponent<engine::Camera>();
    rig.main->orthographicSize = pv::kLensSize;
    rig.main->backgroundColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
    rig.main->cullingMask = 0;
    GameObject* secondObject = GameObject::Create("Second Camera", mainObject->transform());
    rig.second = secondObject->AddComponent<engine::Camera>();
    rig.second->orthographicSize = pv::kLensSize;
    rig.second->depth = 1.0f;
    rig.second->clearFlags = engine::Camera::ClearFlags::Nothing;
    // Post-processing follows the main camera's switch alone.
    rig.second->renderPostProcessing = false;

    // The background colour fills the view whatever the zoom and rotation.
    GameObject* back = SpriteObject("BackgroundColor", mainObject->transform(), "square", {400.0f, 400.0f},
                                    kDefaultBaseColor, -1000);
    back->transform()->SetLocalPosition({0.0f, 0.0f, 60.0f});
    rig.background = back->GetComponent<engine::SpriteRenderer>();

    GameObject* vcamObject = GameObject::Create("CM vcam1");
    rig.vcam = vcamObject->AddComponent<engine::VirtualCamera>();
    rig.vcam->orthographicSize = pv::kLensSize;
    rig.vcam->screenY = 0.35f;
    rig.vcam->deadZoneWidth = kDefaultDeadZoneWidth;
    rig.vcam->softZoneWidth = kDefaultSoftZoneWidth;
    rig.vcam->deadZoneHeight = 0.0f;
    rig.vcam->softZoneHeight = 0.0f;
    rig.vcam->xDamping = 0.4f;
    rig.vcam->yDamping = 0.0f;
    rig.vcam->frequencyGain = 2.0f;

    GameObject* volumeObject = GameObject::Create("Global Volume");
    auto* volume = volumeObject->AddComponent<engine::PostProcessVolume>();
    volume->bloom.intensity = kBloomIntensity;
    volume->bloom.threshold = kBloomThreshold;
    volume->chromaticAberration.intensity = kChromaticAberration;
    return rig;
}

// The parallax pictures: a few soft shapes scattered over a tile that repeats seamlessly.
constexpr const char* kParallaxArt[3] = {"parallax_stars", "parallax_diamonds", "parallax_rings"};

void RegisterParallaxArt() {
    engine::ArtCatalogue& catalogue = engine::ArtCatalogue::Instance();
    for (int v = 0; v < 3; ++v) {
        if (catalogue.Has(kParallaxArt[v])) continue;
        engine::ArtDefinition art;
        art.key = kParallaxArt[v];
        art.width = art.height = 256;
        art.draw = [v](engine::ArtCanvas& c) {
            // Fixed places, so every run draws the same sky.
            const Vector2 spots[7] = {{0.12f, 0.18f}, {0.63f, 0.09f}, {0.41f, 0.47f}, {0.86f, 0.39f},
                                      {0.22f, 0.77f}, {0.71f, 0.71f}, {0.53f, 0.93f}};
            for (int i = 0; i < 7; ++i) {
                const Vector2 at = spots[i];
                const float r = 0.012f + 0.006f * static_cast<float>(i % 3);
                std::function<float(Vector2)> shape;
                if (v == 0) shape = [at, r](Vector2 p) { return engine::sdf::Circle(p, at, r); };
                if (v == 1)
                    shape = [at, r](Vector2 p) {
                        return std::fabs(p.x - at.x) + std::fabs(p.y - at.y) - 1.6f * r;
                    };
                if (v == 2)
                    shape = [at, r](Vector2 p) {
                        return std::fabs(engine::sdf::Circle(p, at, 2.2f * r)) - 0.004f;
                    };
                c.Glow(shape, 0.05f, Color{1.0f, 1.0f, 1.0f, 0.35f});
                c.Fill(shape, Color{1.0f, 1.0f, 1.0f, 0.9f});
            }
        };
        catalogue.Register(std::move(art));
    }
}

// The three background variants: three parallax layers each, glowing in the level's colours.
struct Backgrounds {
    GameObject* variants[3] = {};
    std::vector<engine::Ref<GameObject>> layers[3];
};

Backgrounds BuildBackgrounds() {
    RegisterParallaxArt();
    Backgrounds b;
    for (int v = 0; v < 3; ++v) {
        b.variants[v] = GameObject::Create("Background" + std::to_string(v + 1));
        for (int layer = 0; layer < 3; ++layer) {
            GameObject* holder =
                GameObject::Create("Parallax" + std::to_string(layer + 1), b.variants[v]->transform());
            const float tile =
                10.0f + 5.0f * static_cast<float>(layer);  // nearer layers: larger, sparser shapes
            GameObject* art = SpriteObject("Layer", holder->transform(), kParallaxArt[v], {tile, tile},
                                           kDefaultBaseColor, -900 + layer);
            auto* sprite = art->GetComponent<engine::SpriteRenderer>();
            sprite->drawMode = engine::SpriteRenderer::DrawMode::Tiled;
            sprite->size = {90.0f, kParallaxHeight};
            sprite->blend = engine::BlendMode::Additive;
            art->transform()->SetPosition(
                {0.0f, kParallaxHeight * 0.5f - 60.0f, 30.0f - 5.0f * static_cast<float>(layer)});
            b.layers[v].emplace_back(holder);
        }
    }
    return b;
}

void BuildSounds(const std::string& music) {
    GameObject* go = GameObject::Create("AudioManager");
    auto* audio = go->AddComponent<AudioManager>();
    audio->sounds.push_back(
        Sound{std::string(kGameMusic), music.empty() ? nullptr : Clip(music), 0.7f, 1.0f, {}});
    audio->sounds.push_back(Sound{"PlayerDeath1", Clip("PlayerDeath1"), 0.3f, 1.0f, {}});
    audio->sounds.push_back(Sound{"PlayerDeath2", Clip("PlayerDeath2"), 0.3f, 1.0f, {}});
    audio->sounds.push_back(Sound{"Finishing", Clip("Finishing"), 0.6f, 1.0f, {}});
    for (Sound& s : audio->sounds)
        if (!s.clip && s.name != kGameMusic) engine::Log::Warning("Sound: " + s.name + " has no clip");
}

std::vector<engine::AudioClipRef> MusicLibrary() {
    std::vector<engine::AudioClipRef> clips;
    for (const MusicTrackInfo& track : MusicTracks())
        if (engine::AudioClipRef clip = Clip(track.name)) clips.push_back(clip);
    return clips;
}

GameObject* CheckPointTemplate() {
    GameObject* marker = engine::World::Current().CreateTemplate("CheckPoint");
    auto* sprite = marker->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite("CheckPoint", "diamond", {0.7f, 0.7f});
    sprite->color = Color{0.4f, 1.0f, 0.5f, 0.85f};
    sprite->sortingOrder = kSortingTriggerObjects;
    return marker;
}

// The player's trigger collider: every trigger object of the level reaches PlayerColl through it.
void AddPlayerTrigger(const PlayerRig& rig) {
    GameObject* trigger = GameObject::Create("PlayerTrigger", rig.player->transform());
    trigger->tag = "Player";
    trigger->layer = physics_layer::kPlayer;
    auto* circle = trigger->AddComponent<engine::CircleCollider2D>();
    // A little wider than the solid body: solid tiles the body rests against (mirror tiles)
    // must still overlap the trigger, or they could never reverse the player.
    circle->SetRadius(pv::kPlayerRadius * 1.2f);
    circle->SetIsTrigger(true);
    trigger->AddComponent<PlayerColl>()->playerCon = rig.controller;
}

}  // namespace

InGameManager* BuildRunRig(const RunKind& kind, const LevelData* builtIn) {
    // A game started straight into a level has no carrier to write the first-run settings (the
    // player's colour and trails, post-processing): the level does it, as the menu would.
    if (!CanvasPreserver::Find()) keys::WriteFirstRunValues();
    ConfigurePhysicsLayers();
    engine::Physics2D::SetGravity(pv::kWorldGravity);
    engine::Time::fixedDeltaTime = pv::kFixedStep;

    CameraRig cameras = BuildCameras();
    Backgrounds backgrounds = BuildBackgrounds();
    GameObject* grid = CreatePlayfieldGrid();
    GameObject::Create("StuffHolder");
    GameObject* start = GameObject::Create("StartOfLevel");
    const ObjectTemplates templates = CreateObjectTemplates();

    GameObject* rigTemplate = CreatePlayerRigTemplate();
    PlayerRig rig = SpawnPlayerRig(rigTemplate, start->transform()->position());
    AddPlayerTrigger(rig);
    if (engine::Transform* lights = grid->transform()->Find("PlayerLights"))
        rig.controller->positionTrackerMap = lights->gameObject()->GetComponent<engine::Tilemap>();
    rig.controller->scrollBackground = backgrounds.layers[0];
    rig.controller->scrollBackground2 = backgrounds.layers[1];
    rig.controller->scrollBackground3 = backgrounds.layers[2];
    cameras.vcam->Follow = rig.player->transform();
    cameras.vcam->SnapToTarget();

    BuildSounds(builtIn ? builtIn->music : std::string());
    GameObject::Create("AdsManager")->AddComponent<AdsManager>();

    InGameManager* gm = BuildGameCanvas();
    gm->isCustomLevel = kind.isCustomLevel;
    gm->isImportedTho = kind.isImportedTho;
    gm->levelFolderOverride = kind.levelFolderOverride;
    gm->player = rig.player;
    gm->playerStuff = rig.root;
    gm->secondCam = cameras.second;
    gm->virtualCamera = cameras.vcam;
    gm->componentBase = cameras.vcam;
    gm->cam = cameras.vcam->gameObject();
    gm->startOfLvlPos = start->transform();
    gm->checkPointTemplate = CheckPointTemplate();
    gm->checkPointClicksNumber = kCheckPointClicksNumber;
    gm->defaultZoom = pv::kLensSize;
    gm->defaultZoomLerpTime = kDefaultZoomLerpTime;
    gm->defaultDeadZoneWidth = kDefaultDeadZoneWidth;
    gm->defaultSoftZoneWidth = kDefaultSoftZoneWidth;
    gm->fullDeadZoneWidth = kFullDeadZoneWidth;
    gm->fullSoftZoneWidth = kFullSoftZoneWidth;
    gm->pulseValue = kPulseValue;
    gm->pulseLerpTimeDown = kPulseLerpTimeDown;
    gm->killLerpTime = kKillLerpTime;
    gm->BackGroundType2 = true;
    gm->Background1 = backgrounds.variants[0];
    gm->Background2 = backgrounds.variants[1];
    gm->Background3 = backgrounds.variants[2];
    gm->objectTiles = TileCatalogue();
    gm->objectBaseObjects = templates.objectBaseObjects;
    gm->finishLineTemplate = templates.finishLineTemplate;
    gm->endPortalTemplate = templates.endPortalTemplate;
    gm->musicLibrary = MusicLibrary();

    if (builtIn) {
        // A built-in level is scene content: its layers, objects and finish line are in the scene
        // before anything starts, with its colours, background and music.
        TilemapManager::LoadMap(*builtIn, gm->objectTiles, gm->objectBaseObjects, gm->allStuff,
                                templates.finishLineTemplate.get(), templates.endPortalTemplate.get());
        cameras.background->color = builtIn->baseColor;
        for (int v = 0; v < 3; ++v) {
            const int which = builtIn->whichBackground;
            backgrounds.variants[v]->SetActive(which == v + 1 || (v == 2 && which != 1 && which != 2));
            for (const auto& layer : backgrounds.layers[v])
                for (engine::Transform* child : layer->transform()->children())
                    if (auto* s = child->gameObject()->GetComponent<engine::SpriteRenderer>())
                        s->color = builtIn->baseColor;
        }
    }
    return gm;
}

}  // namespace vantorra::content::level_run
