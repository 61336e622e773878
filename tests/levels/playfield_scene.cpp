/*
 * Builds the playfield that the writer tests work on and wraps saving, loading and inspecting it.
 * The constructor creates the scene objects, the tile assets, two catalogues and the templates;
 * Place then puts clones under the holder, and Save and Load pass the same catalogues to
 * TilemapManager. ReadSaved and WriteSaved go straight to the level file, so a test can check one
 * direction without the other. Snapshot turns the scene into plain values that can be compared
 * before and after a call.
 */
#include "playfield_scene.h"

#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/tilemap_manager.h"
#include "levels/trigger_settings.h"

namespace vantorra::testing {

PlayfieldTest::PlayfieldTest() : FrameTest(1.0 / 60.0, test_support::Assets::Temporary) {
    // TilemapManager keeps static state that outlives a test, so it is reset here and again in the
    // destructor; a test neither inherits nor leaves any.
    TilemapManager::ResetForTests();
    auto* grid = world.CreateGameObject("Grid");
    grid->AddComponent<engine::Grid>();
    // The objects take their names from the same table the tests walk, so a layer added to the
    // table gets its tilemap here without further edits.
    for (const LevelLayer& layer : kLevelLayers) {
        auto* layerObject = world.CreateGameObject(std::string(layer.sceneName), grid->transform());
        layers_[std::string(layer.sceneName)] = layerObject->AddComponent<engine::Tilemap>();
    }
    holder = world.CreateGameObject("StuffHolder");
    holder->transform()->SetPosition({10.0f, 5.0f, 0.0f});  // world values differ from local ones
    savingScreen = world.CreateGameObject("SavingScreen");

    block.name = "block";
    block.flags = engine::TileFlags::LockAll;
    block.color = {0.5f, 0.5f, 0.5f, 1.0f};
    spike.name = "spike";
    spike.flags = engine::TileFlags::None;
    star.name = "star";
    star.flags = engine::TileFlags::None;
    unlisted.name = "unlisted";
    // The entries point at the fixture's own tile members, and `unlisted` is left out on purpose
    // so that tests have a tile without a catalogue name.
    tileCatalogue = {{"Block", "t0", Category::Platforms, &block},
                     {"Spike", "t1", Category::PlayerKillers, &spike},
                     {"Star", "t2", Category::Line, &star}};

    auto* zoomer = MakeTemplate("Zoomer");
    SettingsOf(zoomer)->AddComponent<Zoomer>();
    auto* changer = MakeTemplate("ColorChanger");
    SettingsOf(changer)->AddComponent<ColorChanger>();
    auto* switcher = MakeTemplate("Switcher");
    SettingsOf(switcher)->AddComponent<SwitcherLights>();
    auto* rotator = MakeTemplate("Rotator");
    SettingsOf(rotator)->AddComponent<Rotator>();
    auto* portal = MakeTemplate("Portal");
    SettingsOf(portal)->AddComponent<Portal>();
    MakeTemplate("Plain");  // a first child without settings
    // Settings on the second child only: the first child is the one that counts.
    auto* decoy = MakeTemplate("Decoy");
    // MakeTemplate has already made child 0, so this becomes child 1. The 9.0 is unlike the
    // default 0, so reading the wrong child would show in the zoom column.
    world.CreateGameObject("Second", decoy->transform())->AddComponent<Zoomer>()->ZoomMagnitude = 9.0f;

    // These two bypass MakeTemplate, so they are in neither `templates` nor the object catalogue;
    // Load hands them over as separate arguments.
    portalExit = world.CreateTemplate("PortalExit");
    world.CreateGameObject("ExitTrigger", portalExit->transform());
    finishLine = world.CreateTemplate("FinishLine");
    finishLine->transform()->SetPosition({3.5f, -1.0f, 7.0f});
}

PlayfieldTest::~PlayfieldTest() { TilemapManager::ResetForTests(); }

// The "Trigger" child is created before anything else can be attached, which makes it child 0, the
// one SettingsOf returns. The template is entered in both `templates` and the object catalogue, so
// Place and the writer know it by the same name.
engine::GameObject* PlayfieldTest::MakeTemplate(const std::string& name) {
    engine::GameObject* tpl = world.CreateTemplate(name);
    world.CreateGameObject("Trigger", tpl->transform());
    templates[name] = tpl;
    objectCatalogue.push_back({name, ObjType::OtherStuff, tpl});
    return tpl;
}

// Throws on an unknown name, so a misspelt layer fails the test instead of handing back null.
engine::Tilemap* PlayfieldTest::Layer(std::string_view sceneName) const {
    auto it = layers_.find(sceneName);
    if (it == layers_.end()) throw std::invalid_argument("no layer " + std::string(sceneName));
    return it->second;
}

// Follows the order of the layer table, not the alphabetical order of the `layers_` map.
std::vector<engine::Tilemap*> PlayfieldTest::AllLayers() const {
    std::vector<engine::Tilemap*> all;
    for (const LevelLayer& layer : kLevelLayers) all.push_back(Layer(layer.sceneName));
    return all;
}

// Instantiates at the world position first and reparents with the world position kept. Under the
// holder at (10, 5), a clone placed at (1, 2) ends up with local (-9, -3) but still stands at (1,
// 2).
engine::GameObject* PlayfieldTest::Place(std::string_view templateName, engine::Vector3 position,
                                         float degreesZ) {
    auto it = templates.find(templateName);
    if (it == templates.end()) throw std::invalid_argument("no template " + std::string(templateName));
    engine::GameObject* clone = world.Instantiate(it->second, position, degreesZ);
    clone->transform()->SetParent(holder->transform(), true);
    return clone;
}

// Needs an object with at least one child; the constructor uses it on templates too.
engine::GameObject* PlayfieldTest::SettingsOf(engine::GameObject* placed) {
    return placed->transform()->GetChild(0)->gameObject();
}

// Tests compare the file's header with these literals, so a change here must be made there as
// well.
void PlayfieldTest::Save(std::string_view levelName) {
    TilemapManager::SaveMap(levelName, "a comment", 3, "Track 1", 250.0f, {0.25f, 0.5f, 0.75f, 1.0f},
                            tileCatalogue, objectCatalogue, 2, savingScreen, "maker");
}

void PlayfieldTest::Load(std::string_view levelName) {
    TilemapManager::LoadMap(TilemapManager::SAVE_FOLDER(), levelName, tileCatalogue, objectCatalogue,
                            allStuff, finishLine, portalExit);
}

std::string PlayfieldTest::SavedPath(std::string_view levelName) const {
    return LevelStore::LevelFilePath(TilemapManager::SAVE_FOLDER(), levelName);
}

LevelData PlayfieldTest::ReadSaved(std::string_view levelName) const {
    return ReadLevelJson(ReadFile(SavedPath(levelName)));
}

void PlayfieldTest::WriteSaved(const LevelData& level) const {
    // A test may write a level before anything was saved, so the folder is ensured first.
    LevelStore::EnsureFolder(TilemapManager::SAVE_FOLDER());
    WriteFile(SavedPath(level.name), WriteLevelJson(level));
}

void PlayfieldTest::RemovePlacedObjects() {
    for (engine::Transform* child : holder->transform()->children()) world.Destroy(child->gameObject());
    Frames(1);
}

// Tiles are recorded by address, so snapshots are comparable only within one fixture instance.
SceneSnapshot PlayfieldTest::Snapshot() const {
    SceneSnapshot snapshot;
    for (const auto& [name, map] : layers_) {
        snapshot.bounds[name] = map->cellBounds();
        auto& cells = snapshot.cells[name];
        map->ForEachTileIn(map->cellBounds(),
                           [&](engine::Vector3Int cell, const engine::TileBase* tile,
                               const engine::Color& color, const engine::Matrix4x4& transform) {
                               cells.push_back({cell, tile, color, transform});
                           });
    }
    for (const engine::GameObject* object : world.objects()) {
        const engine::Transform* parent = object->transform()->parent();
        // A root object gets an empty parent name.
        snapshot.objects.push_back({object->name, parent ? parent->gameObject()->name : "",
                                    object->transform()->position(), object->transform()->eulerZ(),
                                    object->activeSelf()});
    }
    for (const auto& ref : allStuff) snapshot.placed.push_back(ref.id());
    return snapshot;
}

// The match is exact: a clone called "Zoomer(Clone)" is not found under "Zoomer".
std::vector<engine::GameObject*> PlayfieldTest::ObjectsNamed(std::string_view name) const {
    std::vector<engine::GameObject*> found;
    for (engine::GameObject* object : world.objects())
        if (object->name == name && !object->IsTemplate()) found.push_back(object);
    return found;
}

}  // namespace vantorra::testing
