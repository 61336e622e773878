// The scene "MainMenu": the scene carrier (the first time), the background run (the infinite
// mode's spawner rising with a mover the camera follows), the menu music and the menu's canvas.
//
// Scene values, in one place:
// - the mover rises at 5 units/s straight up the middle; it touches nothing (its collider is a
//   trigger, for the switchers only), so the run goes on under the menu without end;
// - the view is the infinite mode's (32 units high, the mover at 28 % of the height);
// - the menu music plays at 0.5 while the music switch is on;
// - a fade between scenes lasts 0.4 s each way with the screen covered 0.3 s between.
#include "content/menu_scene.h"

#include "content/audio_assets.h"
#include "content/physics_layers.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "infinite/object_spawner.h"
#include "infinite_scene.h"
#include "menu_scene.h"
#include "play/player_trigger_col.h"
#include "shell/canvas_preserver.h"
#include "shell/main_game_manager.h"
#include "shell/menu_mover.h"
#include "shell/play_games_manager.h"

namespace vantorra::content {

namespace {

using engine::Color;
using engine::GameObject;
using namespace infinite;
namespace pl = physics_layer;

constexpr const char* kMusic = "MenuTheme";
constexpr float kFadeTime = 2.5f;  // a fade covers the screen in 0.4 s
constexpr float kFadeDelay = 0.3f;

GameObject* BuildMover() {
    GameObject* mover = Child(nullptr, "Mover");
    mover->layer = pl::kPlayer;
    auto* body = mover->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(0.0f);
    body->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    auto* circle = mover->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(kRunnerRadius);
    circle->SetIsTrigger(true);
    auto* glow = Draw(Child(mover, "Glow"), "glow", {4.0f, 4.0f}, 9, Color{1.0f, 1.0f, 1.0f, 0.16f});
    glow->blend = engine::BlendMode::Additive;
    auto* core = Draw(Child(mover, "Core"), "particle", {0.45f, 0.45f}, 13, Color{1.0f, 1.0f, 1.0f, 0.8f});
    core->blend = engine::BlendMode::Additive;
    GameObject* light = Child(mover, "MoverSpotLight");
    auto* spot = light->AddComponent<engine::Light2D>();
    spot->color = Color{1.0f, 0.85f, 0.8f, 1.0f};
    spot->intensity = 0.45f;
    spot->outerRadius = 8.0f;
    mover->AddComponent<PlayerTriggerCol>();
    return mover;
}

void BuildMenuScene() {
    ConfigurePhysicsLayers();
    engine::Time::fixedDeltaTime = 0.02f;
    engine::Time::timeScale = 1.0f;
    menu::RegisterMenuArt();

    // The carrier first: its start writes the first-run values that the menu's controller reads
    // at its own start.
    CanvasPreserver* carrier = menu::MenuCarrier();
    const menu::CarrierPanels panels = menu::FindCarrierPanels(*carrier);

    const PatternTemplates templates = CreatePatternTemplates();
    GameObject* moverObject = BuildMover();
    const RunCameras cameras = BuildRunCameras(moverObject->transform());
    // The trail previews of the appearance settings draw in the panel only.
    if (GameObject* main = GameObject::Find("Main Camera"))
        main->GetComponent<engine::Camera>()->cullingMask &= ~(1u << pl::kUI);
    const Surroundings surroundings = BuildSurroundings(cameras.rig, "Floor");
    ObjectSpawner* spawner = BuildSpawner(cameras.rig);
    GiveTemplates(*spawner, templates);
    BuildGlobalVolume();

    GameObject* musicObject = Child(nullptr, "MenuMusic");
    auto* music = musicObject->AddComponent<engine::AudioSource>();
    music->clip = LoadAudioClip(kMusic);
    music->loop = true;
    music->volume = 0.5f;
    music->playOnAwake = true;

    MainGameManager* controller = menu::BuildMenuCanvas(*carrier, panels);
    for (GameObject* wall : surroundings.walls) controller->Walls.emplace_back(wall);
    auto* mover = moverObject->AddComponent<MenuMover>();
    mover->mainGameManager = controller;
    mover->mainMusic = music;
    spawner->changeColors.AddListener(mover, &MenuMover::ChangeColor);
}

}  // namespace

namespace menu {

CanvasPreserver* MenuCarrier() {
    if (CanvasPreserver* kept = CanvasPreserver::instance()) return kept;
    CanvasPreserver* carrier =
        BuildCanvasHolder({.fadeTime = kFadeTime, .delay = kFadeDelay, .clickClip = LoadAudioClip("Click")});
    BuildLevelPanels(*carrier);
    BuildAppearancePanel(*carrier);
    // The games-service sign-in, once per run: it lives with the carrier.
    GameObject* signIn = GameObject::Create("PlayGamesManager", carrier->transform());
    auto* games = signIn->AddComponent<PlayGamesManager>();
    if (engine::Transform* label = carrier->canvas->transform()->Find(std::string(menu_ui::kLvlSelectPnl) +
                                                                      "/" + menu_ui::kSignInTxt))
        games->idText = label->gameObject()->GetComponent<engine::Text>();
    return carrier;
}

}  // namespace menu

void RegisterMenuScene() { engine::SceneManager::Register(kMenuScene, BuildMenuScene); }

}  // namespace vantorra::content
