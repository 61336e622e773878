/*
 * Builds level records in memory, saves them as level files and runs a level scene frame by frame.
 * A test fills a record with the free functions and saves it with WriteLevel; Play then copies the
 * record's header into the carrier and hands over to Load, which opens the scene. Load also looks
 * up the scene objects behind gm, pc, player and audio. PlacePlayer, SwitchTo, Kill and the
 * readers of stored progress and attempts use these pointers unchecked, so Load or Play has to
 * come first.
 */
#include "run_scene_fixture.h"

#include "content/scenes.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace run_test {

using engine::GameObject;
using vantorra::LevelData;

LevelData MakeLevel(const std::string& name, float endPos) {
    LevelData level;
    level.name = name;
    level.userName = "tester";
    level.music = "Neon";
    level.endPos = endPos;
    level.baseColor = engine::Color{0.1f, 0.05f, 0.2f, 1.0f};
    level.whichBackground = 1;
    return level;
}

void AddCell(LevelData& level, std::string_view sceneName, int x, int y, std::string_view tile) {
    const vantorra::LevelLayer* layer = vantorra::FindLevelLayer(sceneName);
    // A fatal assertion returns from this helper only: with an unknown layer name the level stays
    // unchanged and the calling test runs on. The layer holds pointers to members that pick the
    // columns, and one push to all five keeps a cell's values at the same index.
    ASSERT_NE(layer, nullptr) << sceneName;
    (level.*(layer->tiles)).emplace_back(tile);
    (level.*(layer->posesX)).push_back(x);
    (level.*(layer->posesY)).push_back(y);
    (level.*(layer->colors)).push_back(engine::Color::white());
    (level.*(layer->transforms)).push_back(engine::Matrix4x4::identity());
}

void AddRow(LevelData& level, std::string_view sceneName, int x0, int x1, int y, std::string_view tile) {
    // Both ends are painted: x0 = 2 and x1 = 4 give the cells 2, 3 and 4, while x0 > x1 paints
    // nothing.
    for (int x = x0; x <= x1; ++x) AddCell(level, sceneName, x, y, tile);
}

void AddObject(LevelData& level, std::string_view templateName, float x, float y, const ObjectSettings& s) {
    // The settings are copied first, so the name, position and zero rotation set below replace
    // whatever the caller put there.
    vantorra::PlacedObject object = s;
    object.name = std::string(templateName) + "(Clone)";
    object.x = x;
    object.y = y;
    object.rotationZ = 0.0f;
    AppendObject(level, object);
}

RunScene::RunScene() {
    // Physics settings and the tilemap manager's state are static and would otherwise carry over
    // from an earlier test in the same process.
    engine::Physics2D::ResetSettings();
    vantorra::TilemapManager::ResetForTests();
    vantorra::keys::WriteFirstRunValues();
    vantorra::content::RegisterScenes();
}

// Reset once more, so that settings changed by a scene do not reach later tests that use another
// fixture.
RunScene::~RunScene() { engine::Physics2D::ResetSettings(); }

std::string RunScene::WriteLevel(const LevelData& level, bool imported) {
    const std::string folder =
        imported ? vantorra::LevelStore::ImportFolder() : vantorra::LevelStore::SaveFolder();
    vantorra::LevelStore::EnsureFolder(folder);
    const std::string text = vantorra::WriteLevelJson(level);
    vantorra::LevelStore::WriteLevelText(vantorra::LevelStore::LevelFilePath(folder, level.name), text);
    return text;
}

vantorra::CanvasPreserver& RunScene::Carrier() {
    // A carrier that already exists is returned without running a frame; making one advances the
    // world by one.
    if (vantorra::CanvasPreserver* carrier = vantorra::CanvasPreserver::Find()) return *carrier;
    world.BeginBatch();
    vantorra::CanvasPreserver* carrier = vantorra::BuildCanvasHolder();
    world.EndBatch();
    Frames(1);  // its start: it becomes the surviving carrier
    return *carrier;
}

void RunScene::Play(const LevelData& level, const std::string& scene) {
    // The carrier is filled before Load because Load already runs the scene's first frame. Cells
    // and objects are not passed along here; they are in the file that WriteLevel leaves.
    vantorra::CanvasPreserver& carrier = Carrier();
    carrier.levelName = level.name;
    carrier.musicName = level.music;
    carrier.baseColor = level.baseColor;
    carrier.whichBackground = level.whichBackground;
    Load(scene);
}

void RunScene::Load(const std::string& scene) {
    world.LoadSceneNow(scene);
    Frames(1);
    GameObject* canvas = GameObject::Find("GameCanvas");
    ASSERT_NE(canvas, nullptr);
    gm = canvas->GetComponent<vantorra::InGameManager>();
    // The rig's player (it may have died already in that first frame).
    GameObject* rig = GameObject::Find("PlayerStuff");
    ASSERT_NE(rig, nullptr);
    // The search starts at the rig, so it cannot pick an object of the same name elsewhere in the
    // scene.
    engine::Transform* found = rig->transform()->Find("Player");
    ASSERT_NE(found, nullptr);
    player = found->gameObject();
    pc = player->GetComponent<vantorra::PlayerController>();
    audio = vantorra::AudioManager::FindInScene();
}

void RunScene::PlacePlayer(engine::Vector3 p) {
    player->transform()->SetPosition(p);
    // The lead and the look director have positions of their own and would stay behind if the
    // player alone were moved. Either may be absent.
    if (GameObject* lead = pc->mode1PlayerLead.get()) lead->transform()->SetPosition(p);
    if (GameObject* look = pc->lookDirector.get()) look->transform()->SetPosition(p);
}

void RunScene::SwitchTo(float mode) {
    pc->controlMode = mode;
    pc->WhatToSetActive();
}

void RunScene::Kill() {
    // The calls are made directly, so a death needs no collider and no physics step.
    gm->gameOver();
    gm->ShakeCamera(pc->ShakeIntensity, pc->ShakeTime);
    pc->Die();
}

GameObject* RunScene::Box(const std::string& name, engine::Vector3 centre, engine::Vector2 size,
                          const char* layer, const char* tag) {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetPosition(centre);
    go->layer = engine::LayerMask::NameToLayer(layer);
    go->tag = tag;
    go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    return go;
}

bool RunScene::Click(std::string_view name) { return engine::ui_testing::Click(name); }

namespace {
void TapAt(engine::Vector2 at, double now, engine::World& world) {
    engine::InputSystem& input = engine::InputSystem::Current();
    // The extra millisecond keeps both events off the frame borders. With frames of 0.02 s and now
    // = 1.00, the press at 1.001 falls in the first frame and the release at 1.021 in the second,
    // so the two steps below take in the whole tap.
    input.Press(now + 0.001, at);
    input.Release(now + kFrame + 0.001);
    world.StepFrames(2, kFrame);
}
}  // namespace

void RunScene::Tap() {
    TapAt(
        {static_cast<float>(engine::Screen::width) * 0.5f, static_cast<float>(engine::Screen::height) * 0.3f},
        Now(), world);
}

void RunScene::TapOn(std::string_view name) { TapAt(engine::ui_testing::CenterOf(name), Now(), world); }

std::string RunScene::Text(std::string_view objectName) const {
    GameObject* go = GameObject::Find(objectName);
    auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
    // The marker names the object, so a failed comparison tells which text was missing. It also
    // stands for an object that has no Text component.
    return text ? text->text : "<no text " + std::string(objectName) + ">";
}

bool RunScene::Shown(std::string_view objectName) const { return GameObject::Find(objectName) != nullptr; }

float RunScene::StoredProgress() const {
    return vantorra::keys::Get(vantorra::keys::LvlProgress, gm->progressKey());
}

int RunScene::StoredAttempts() const {
    return vantorra::keys::Get(vantorra::keys::LvlAttempts, gm->attemptsKey());
}

int RunScene::InLevelCounter() const { return vantorra::keys::Get(vantorra::keys::inLevelCounter); }

float RunScene::Volume(std::string_view sound) const {
    engine::AudioSource* source = audio ? audio->SourceOf(sound) : nullptr;
    // -1 marks a missing manager or source, which 0 would confuse with a muted sound.
    return source ? source->volume : -1.0f;
}

engine::Vector3 RunScene::PlayerPosition() const { return player->transform()->position(); }

float RunScene::LensSize() const { return gm->virtualCamera->orthographicSize; }

}  // namespace run_test
