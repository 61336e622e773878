#pragma once
// A real playfield for the level writer and reader tests: a World with a Grid of the 22 tilemap
// layers named as the layer table says, the object holder "StuffHolder", a small tile catalogue,
// object templates carrying each kind of settings component on their first child, a portal exit
// template and a finish line. Each test gets fresh data and assets folders; a frame lasts 1/60 s.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tilemap.h"
#include "engine/world.h"
#include "levels/catalogue.h"
#include "levels/level_data.h"
#include "levels_test_support.h"
#include "test_support/frame_test.h"

namespace vantorra::testing {

// Everything a load could change, as values: every cell of every layer with its bounds, every
// object with its place in the hierarchy, and the caller's list of placed objects.
struct SceneSnapshot {
    struct CellValue {
        engine::Vector3Int cell;
        const engine::TileBase* tile;
        engine::Color color;
        engine::Matrix4x4 transform;
        bool operator==(const CellValue&) const = default;
    };
    struct ObjectValue {
        std::string name;
        std::string parent;
        engine::Vector3 position;
        float eulerZ;
        bool active;
        bool operator==(const ObjectValue&) const = default;
    };
    std::map<std::string, std::vector<CellValue>> cells;
    std::map<std::string, engine::BoundsInt> bounds;
    std::vector<ObjectValue> objects;
    std::vector<engine::ObjectId> placed;
    bool operator==(const SceneSnapshot&) const = default;
};

class PlayfieldTest : public test_support::FrameTest {
   protected:
    PlayfieldTest();
    ~PlayfieldTest() override;

    engine::Tilemap* Layer(std::string_view sceneName) const;
    std::vector<engine::Tilemap*> AllLayers() const;

    // A clone of the named template placed under the holder, as the editor places objects.
    engine::GameObject* Place(std::string_view templateName, engine::Vector3 position, float degreesZ = 0.0f);
    // The first child of a placed object (where its settings components sit).
    static engine::GameObject* SettingsOf(engine::GameObject* placed);

    // SaveMap with the fixture's catalogues and fixed header values.
    void Save(std::string_view levelName);
    // LoadMap from SAVE_FOLDER with the fixture's catalogues into `allStuff`.
    void Load(std::string_view levelName);
    // The written file of a level in SAVE_FOLDER, parsed.
    LevelData ReadSaved(std::string_view levelName) const;
    std::string SavedPath(std::string_view levelName) const;
    // Writes `level` as the file of `level.name` in SAVE_FOLDER (a file no writer of the game made).
    void WriteSaved(const LevelData& level) const;

    // Destroys the holder's children and runs a frame so they are gone.
    void RemovePlacedObjects();
    SceneSnapshot Snapshot() const;

    // The objects of the world whose name is `name` (templates excluded).
    std::vector<engine::GameObject*> ObjectsNamed(std::string_view name) const;

    FreshSaveSystem saves;
    engine::GameObject* holder = nullptr;
    engine::GameObject* savingScreen = nullptr;
    engine::GameObject* portalExit = nullptr;
    engine::GameObject* finishLine = nullptr;
    // Tile assets: `block` locks colour and transform, `spike` and `star` lock nothing,
    // `unlisted` has no catalogue entry.
    engine::TileBase block, spike, star, unlisted;
    std::vector<BuildingObjectBase> tileCatalogue;
    std::vector<ObjBase> objectCatalogue;
    std::map<std::string, engine::GameObject*, std::less<>> templates;
    std::vector<engine::Ref<engine::GameObject>> allStuff;

   private:
    engine::GameObject* MakeTemplate(const std::string& name);
    std::map<std::string, engine::Tilemap*, std::less<>> layers_;
};

}  // namespace vantorra::testing
