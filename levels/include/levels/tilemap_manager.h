#pragma once
// The level writer and reader: turns the scene's playfield (22 tilemap layers and the trigger
// objects under the object holder "StuffHolder") into a level file and back.
//
// A static class. Between calls it keeps only the scene references that `Init` refreshes (the
// layers, the holder and the holder's gathered transforms), the `isInit` flag and the tile
// catalogue of the last call in `tiles`; every save and load calls `Init` first, so a scene change
// between calls is harmless. Main thread only; each call runs to its end within the calling frame.
//
// The scene that saves or loads holds the 22 layer objects, each with a Tilemap, under the scene
// names of the layer table (kLevelLayers in levels/level_data.h) and an active "StuffHolder".
// Object templates each have a first child that carries their settings components
// (levels/trigger_settings.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "levels/catalogue.h"

namespace engine {
class GameObject;
class Tilemap;
class Transform;
}  // namespace engine

namespace vantorra {

struct LevelData;

class TilemapManager {
   public:
    TilemapManager() = delete;

    // The level folders (levels/level_store.h): own levels, imported and downloaded levels, upload
    // information records. Each ends in "/".
    static std::string SAVE_FOLDER();
    static std::string IMPORT_FOLDER();
    static std::string INFO_SAVE_FOLDER();

    // The tile catalogue of the current call; each save or load replaces it with the one given.
    static inline std::vector<BuildingObjectBase> tiles;

    // Refreshes the scene references: empties `thingsInStuff`; on the first call of the process
    // creates SAVE_FOLDER when missing; finds the 22 layers by their scene names and
    // "StuffHolder"; gathers the holder's transform and those of all its active descendants,
    // depth first (a parent before its children, children in sibling order). Inactive objects and
    // their descendants are not gathered. A layer or holder the scene lacks stays empty; SaveMap and
    // LoadMap refuse to run on such a scene (std::runtime_error naming what is missing).
    static void Init();

    // Writes the playfield as the level file SAVE_FOLDER + lvlName + ".json", replacing an earlier
    // level of that name, then hides `savingScreen` (may be null). Cells are written layer by
    // layer, rows from the lowest cell y up, each row by rising x; a cell whose tile is not in
    // `tilesInIt` is not written. Objects are the gathered transforms named after a template of
    // `objectBase` followed by "(Clone)", with the settings found on their first child (defaults
    // when a component is absent). Errors (a refused level name, a failed write, a value the file
    // cannot hold) propagate to the caller after nothing was written, and `savingScreen` stays
    // shown.
    static void SaveMap(std::string_view lvlName, std::string_view comment, int32_t Difficulty,
                        std::string_view music, float endPosition, engine::Color baseColor,
                        const std::vector<BuildingObjectBase>& tilesInIt,
                        const std::vector<ObjBase>& objectBase, int32_t whichBackground,
                        engine::GameObject* savingScreen, std::string_view userName);
    // The same, written to the file `path` instead (the editor's recovery file).
    static void SaveMapTo(const std::string& path, std::string_view lvlName, std::string_view comment,
                          int32_t Difficulty, std::string_view music, float endPosition,
                          engine::Color baseColor, const std::vector<BuildingObjectBase>& tilesInIt,
                          const std::vector<ObjBase>& objectBase, int32_t whichBackground,
                          engine::GameObject* savingScreen, std::string_view userName);

    // Reads the level file path + levelName + ".json" and rebuilds it in the scene: sets the cells
    // of all 22 layers (tile, colour and transform as stored, whatever the tile locks; cells the
    // file does not name keep what they hold), clones each stored object's template at its
    // position and Z rotation under the holder with its settings (a portal gets a fresh clone of
    // `endPortalTemplate` at its stored exit as `endPortal`), appends those objects to `allStuff`,
    // and clones `finisLine` at (its x, the level's endPos, its z). The finish line and the portal
    // exits stay at the scene's top level and are not appended to `allStuff`.
    //
    // The file is read and parsed before anything in the scene changes: a missing, unreadable or
    // malformed file throws LevelFileError and leaves layers, objects and `allStuff` as they were.
    // Tile names no catalogue entry has are skipped (logged once per name per call); object
    // names that match no template create nothing. Lists of one layer, or object columns, of
    // unequal length are read up to the shortest list of the group (logged).
    static void LoadMap(const std::string& path, std::string_view levelName,
                        const std::vector<BuildingObjectBase>& tilesInIt,
                        const std::vector<ObjBase>& objectBase,
                        std::vector<engine::Ref<engine::GameObject>>& allStuff,
                        const engine::GameObject* finisLine, const engine::GameObject* endPortalTemplate);

    // The same for a level already read (levels/loaded_level.h): rebuilds `level` in the scene
    // without touching any file, so a level that is played is read once for its keys and its
    // playfield.
    static void LoadMap(const LevelData& level, const std::vector<BuildingObjectBase>& tilesInIt,
                        const std::vector<ObjBase>& objectBase,
                        std::vector<engine::Ref<engine::GameObject>>& allStuff,
                        const engine::GameObject* finisLine, const engine::GameObject* endPortalTemplate);

    // Removes every tile of each layer, in list order (null entries are skipped).
    static void ClearMap(std::span<engine::Tilemap* const> maps);

    // Forgets the first-call flag and the scene references, so the next Init creates SAVE_FOLDER
    // again (tests that give each case a fresh data folder).
    static void ResetForTests();

   private:
    // Set by the first Init of the process; guards the one-time creation of SAVE_FOLDER.
    static inline bool isInit = false;

    // The 22 layers of the layer table, found by scene name in Init.
    static inline engine::Ref<engine::Tilemap> Background1, Background2, Background3, Background4,
        Background5;
    static inline engine::Ref<engine::Tilemap> Foreground1, Foreground2, Foreground3, Foreground4,
        Foreground5;
    static inline engine::Ref<engine::Tilemap> platformsMap, playerKillersMap, lavaMap, lavaTilesMap,
        reflectiveStuffMap;
    static inline engine::Ref<engine::Tilemap> platformsMap2, playerKillersMap2, lavaMap2, lavaTilesMap2,
        reflectiveStuffMap2;
    static inline engine::Ref<engine::Tilemap> mode6LineMap, lightLayer;

    // The object holder "StuffHolder", parent of all placed trigger objects.
    static inline engine::Ref<engine::GameObject> stuff;
    // The holder's transform followed by those of its active descendants, depth first.
    static inline std::vector<engine::Ref<engine::Transform>> thingsInStuff;

    // The layer references in the order of kLevelLayers.
    static std::span<engine::Ref<engine::Tilemap>* const> LayerRefs();
    // Throws when Init left a layer or the holder empty.
    static void RequirePlayfield();
    // Sets the catalogue, refreshes the scene references and requires the playfield: the start of
    // every save and load.
    static void PrepareScene(const std::vector<BuildingObjectBase>& tilesInIt);
    // The scene part of LoadMap, after PrepareScene.
    static void BuildLevel(const LevelData& level, const std::vector<ObjBase>& objectBase,
                           std::vector<engine::Ref<engine::GameObject>>& allStuff,
                           const engine::GameObject* finisLine, const engine::GameObject* endPortalTemplate);
};

}  // namespace vantorra
