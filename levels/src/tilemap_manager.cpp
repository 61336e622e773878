/*
 * Turns the scene's tilemaps and placed objects into a LevelData record, and such a record back
 * into tiles and objects. Saving and loading both start with PrepareScene, which stores the tile
 * catalogue, looks the scene up again and throws if a layer or the object holder is absent; the
 * later steps use those references unchecked. Tiles are recorded by catalogue name in five
 * parallel lists per layer, objects in parallel columns, so one index has to mean the same cell or
 * object throughout.
 */
#include "levels/tilemap_manager.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/tilemap.h"
#include "engine/world.h"
#include "levels/level_data.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/loaded_level.h"
#include "levels/trigger_settings.h"

namespace vantorra {
namespace {

constexpr std::string_view kHolderName = "StuffHolder";

// The object that carries a placed object's settings components, or nullptr when it has none.
engine::GameObject* SettingsHolder(const engine::Transform& placed) {
    // Only the first child is considered: settings are read from and applied to that object, not
    // the placed object itself or its later children.
    return placed.childCount() > 0 ? placed.GetChild(0)->gameObject() : nullptr;
}

// The object's settings as the object columns hold them; the defaults for an object without
// settings components.
PlacedObject ReadSettings(const engine::GameObject* holder) {
    // Each component is optional; an absent one leaves its fields at the PlacedObject defaults.
    PlacedObject s;
    if (!holder) return s;
    if (const auto* switcher = holder->GetComponent<SwitcherLights>()) s.switchLeft = switcher->switchLeft;
    if (const auto* changer = holder->GetComponent<ColorChanger>()) {
        s.colorForBack = changer->colorForBackground;
        s.colorForTint = changer->colorForTint;
        s.colorChangeTime = changer->time;
        s.changeColor = changer->changeColor;
        s.changeTint = changer->changeTint;
    }
    if (const auto* zoomer = holder->GetComponent<Zoomer>()) {
        s.zoomMagnitude = zoomer->ZoomMagnitude;
        s.zoomLerpTime = zoomer->zoomLerpTime;
        s.zoomBackToDefault = zoomer->backToDefault;
    }
    if (const auto* rotator = holder->GetComponent<Rotator>()) {
        s.rotateMagnitude = rotator->RotateMagnitude;
        s.rotateLerpTime = rotator->rotateLerpTime;
    }
    if (const auto* portal = holder->GetComponent<Portal>()) {
        // A portal whose exit is gone keeps the defaults rather than failing the whole save.
        if (const engine::GameObject* exit = portal->endPortal.get()) {
            // This is the exit's own position, not its distance from the portal, and ApplySettings
            // creates the new exit at these same coordinates. The z value is not kept.
            engine::Vector3 p = exit->transform()->position();
            s.portalEndX = p.x;
            s.portalEndY = p.y;
        }
    }
    return s;
}

// Name, x, y, z rotation and settings are all that is recorded here. Depth is not, and BuildLevel
// places the objects at z 0.
void WriteObject(LevelData& level, const engine::Transform& placed) {
    PlacedObject object = ReadSettings(SettingsHolder(placed));
    object.name = placed.gameObject()->name;
    const engine::Vector3 position = placed.position();
    object.x = position.x;
    object.y = position.y;
    object.rotationZ = placed.eulerZ();
    AppendObject(level, object);
}

// Applies object k's settings columns to the components on `holder`, in the order switcher,
// colour changer, zoomer, rotator, portal.
void ApplySettings(const LevelData& level, size_t k, engine::GameObject* holder,
                   const engine::GameObject* endPortalTemplate) {
    // `k` has to be below ReadableObjectCount, since the columns are indexed without a check here.
    // Values for a component that the clone lacks are ignored.
    if (!holder) return;
    if (auto* switcher = holder->GetComponent<SwitcherLights>())
        switcher->switchLeft = level.objSwitcherSwitchLeft[k];
    if (auto* changer = holder->GetComponent<ColorChanger>()) {
        changer->colorForBackground = level.objColorForBack[k];
        changer->colorForTint = level.objColorForTint[k];
        changer->time = level.objColorChangeTime[k];
        changer->changeColor = level.objChangeColor[k];
        changer->changeTint = level.objChangeTint[k];
    }
    if (auto* zoomer = holder->GetComponent<Zoomer>()) {
        zoomer->ZoomMagnitude = level.objZoomMagnitude[k];
        zoomer->zoomLerpTime = level.objZoomLerpTime[k];
        zoomer->backToDefault = level.objZoomBackToDefault[k];
    }
    if (auto* rotator = holder->GetComponent<Rotator>()) {
        rotator->RotateMagnitude = level.objRotateMagnitude[k];
        rotator->rotateLerpTime = level.objRotateLerpTime[k];
    }
    if (auto* portal = holder->GetComponent<Portal>()) {
        // Each portal gets its own clone of the template. That clone is not put under the holder
        // or into `allStuff` here; the portal's endPortal is what refers to it, and what
        // ReadSettings later reads the exit position from.
        if (endPortalTemplate) {
            engine::Vector3 exitPosition{level.objPortalEndPos_x[k], level.objPortalEndPos_y[k], 0.0f};
            portal->endPortal = engine::Instantiate(endPortalTemplate, exitPosition, 0.0f);
        } else {
            engine::Log::Warning("TilemapManager: no portal exit template given; a portal of " +
                                 level.obj[k] + " is left without an exit");
        }
    }
}

// The number of objects all 17 columns hold; logs when they differ.
size_t ReadableObjectCount(const LevelData& level) {
    // Entry k of every column describes the same object, so reading stops at the shortest: with
    // one column of 4 among columns of 5, the first 4 objects are read and the fifth is dropped
    // whole. A new column needs its size added here as well as a higher kLevelObjectColumnCount;
    // otherwise the unfilled element is 0 and no object is read.
    const std::array<size_t, kLevelObjectColumnCount> sizes = {
        level.obj.size(),
        level.objPos_x.size(),
        level.objPos_y.size(),
        level.objrotation_z.size(),
        level.objSwitcherSwitchLeft.size(),
        level.objZoomMagnitude.size(),
        level.objZoomLerpTime.size(),
        level.objZoomBackToDefault.size(),
        level.objRotateMagnitude.size(),
        level.objRotateLerpTime.size(),
        level.objColorForBack.size(),
        level.objColorForTint.size(),
        level.objColorChangeTime.size(),
        level.objChangeColor.size(),
        level.objChangeTint.size(),
        level.objPortalEndPos_x.size(),
        level.objPortalEndPos_y.size(),
    };
    auto [shortest, longest] = std::minmax_element(sizes.begin(), sizes.end());
    if (*shortest != *longest) {
        engine::Log::Warning("TilemapManager: the object columns of level \"" + level.name +
                             "\" hold between " + std::to_string(*shortest) + " and " +
                             std::to_string(*longest) + " entries; reading the first " +
                             std::to_string(*shortest) + " objects");
    }
    return *shortest;
}

// The number of cells all five lists of `layer` hold; logs when they differ.
size_t ReadableCellCount(const LevelData& level, const LevelLayer& layer) {
    // The members of `layer` are pointers to members of LevelData, so `level.*layer.tiles` is this
    // layer's list of names. The order of the sizes matters to the warning below, which prints
    // them by index. With 10 names but 9 y values, 9 cells are read.
    const std::array<size_t, 5> sizes = {(level.*layer.tiles).size(), (level.*layer.posesX).size(),
                                         (level.*layer.posesY).size(), (level.*layer.colors).size(),
                                         (level.*layer.transforms).size()};
    auto [shortest, longest] = std::minmax_element(sizes.begin(), sizes.end());
    if (*shortest != *longest) {
        engine::Log::Warning("TilemapManager: the lists of layer \"" + std::string(layer.sceneName) +
                             "\" hold " + std::to_string(sizes[0]) + " tile names, " +
                             std::to_string(sizes[1]) + " x, " + std::to_string(sizes[2]) + " y, " +
                             std::to_string(sizes[3]) + " colours and " + std::to_string(sizes[4]) +
                             " transforms; reading the first " + std::to_string(*shortest) + " cells");
    }
    return *shortest;
}

}  // namespace

std::string TilemapManager::SAVE_FOLDER() { return LevelStore::SaveFolder(); }
std::string TilemapManager::IMPORT_FOLDER() { return LevelStore::ImportFolder(); }
std::string TilemapManager::INFO_SAVE_FOLDER() { return LevelStore::InfoSaveFolder(); }

// The array holds addresses, so callers can replace the references through it, as Init and
// ResetForTests do. It is static, which keeps the returned span valid after the call.
std::span<engine::Ref<engine::Tilemap>* const> TilemapManager::LayerRefs() {
    // Same order as kLevelLayers (the layer table).
    static constexpr std::array<engine::Ref<engine::Tilemap>*, kLevelLayerCount> refs = {
        &platformsMap,  &playerKillersMap,  &lavaMap,     &lavaTilesMap,  &reflectiveStuffMap,
        &platformsMap2, &playerKillersMap2, &lavaMap2,    &lavaTilesMap2, &reflectiveStuffMap2,
        &Background1,   &Background2,       &Background3, &Background4,   &Background5,
        &Foreground1,   &Foreground2,       &Foreground3, &Foreground4,   &Foreground5,
        &mode6LineMap,  &lightLayer,
    };
    return refs;
}

void TilemapManager::Init() {
    // Emptied first, so a repeated Init does not list objects twice and a scene without a holder
    // leaves no old entries.
    thingsInStuff.clear();
    if (!isInit) {
        LevelStore::EnsureFolder(SAVE_FOLDER());
        isInit = true;  // after the folder exists, so a failed creation is tried again
    }
    // Looked up on every call, not just the first, so the references follow the current scene. A
    // layer that is not found becomes null, which RequirePlayfield then reports.
    auto refs = LayerRefs();
    for (size_t i = 0; i < kLevelLayerCount; ++i) {
        engine::GameObject* layerObject = engine::GameObject::Find(kLevelLayers[i].sceneName);
        *refs[i] = layerObject ? layerObject->GetComponent<engine::Tilemap>() : nullptr;
    }
    engine::GameObject* holder = engine::GameObject::Find(kHolderName);
    stuff = holder;
    if (!holder) return;
    // Depth first, a parent before its children: walk an explicit stack, pushing children in
    // reverse so they come off in sibling order.
    std::vector<engine::Transform*> pending{holder->transform()};
    // The holder is itself the first entry. With children A and B, and A1 below A, the list
    // becomes holder, A, A1, B. An inactive child is left out together with everything below it.
    while (!pending.empty()) {
        engine::Transform* current = pending.back();
        pending.pop_back();
        thingsInStuff.emplace_back(current);
        const auto& children = current->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->gameObject()->activeSelf()) pending.push_back(*it);
    }
}

// Has to pass before SaveMapTo or BuildLevel goes on, because both dereference the layers and
// `stuff` without a test. Of several absent layers, the first in table order is named.
void TilemapManager::RequirePlayfield() {
    auto refs = LayerRefs();
    for (size_t i = 0; i < kLevelLayerCount; ++i)
        if (!*refs[i])
            throw std::runtime_error("TilemapManager: the scene has no active tilemap layer \"" +
                                     std::string(kLevelLayers[i].sceneName) + "\"");
    if (!stuff)
        throw std::runtime_error("TilemapManager: the scene has no active object holder \"StuffHolder\"");
}

void TilemapManager::SaveMap(std::string_view lvlName, std::string_view comment, int32_t Difficulty,
                             std::string_view music, float endPosition, engine::Color baseColor,
                             const std::vector<BuildingObjectBase>& tilesInIt,
                             const std::vector<ObjBase>& objectBase, int32_t whichBackground,
                             engine::GameObject* savingScreen, std::string_view userName) {
    SaveMapTo(LevelStore::LevelFilePath(SAVE_FOLDER(), lvlName), lvlName, comment, Difficulty, music,
              endPosition, baseColor, tilesInIt, objectBase, whichBackground, savingScreen, userName);
}

void TilemapManager::SaveMapTo(const std::string& path, std::string_view lvlName, std::string_view comment,
                               int32_t Difficulty, std::string_view music, float endPosition,
                               engine::Color baseColor, const std::vector<BuildingObjectBase>& tilesInIt,
                               const std::vector<ObjBase>& objectBase, int32_t whichBackground,
                               engine::GameObject* savingScreen, std::string_view userName) {
    // Comes before everything else because the loops below depend on `tiles`, the layer references
    // and thingsInStuff, all of which it renews; objects placed since the last Init are picked up
    // this way.
    PrepareScene(tilesInIt);

    LevelData level;
    level.name = lvlName;
    level.userName = userName;
    level.comment = comment;
    level.Difficulty = Difficulty;
    level.music = music;
    level.endPos = endPosition;
    level.baseColor = baseColor;
    level.whichBackground = whichBackground;

    // The first entry of each tile asset, as the catalogue look-up by tile finds it.
    std::unordered_map<const engine::TileBase*, const BuildingObjectBase*> entryOfTile;
    // emplace leaves an existing key alone, which is what makes the first entry win. The stored
    // pointers lead into `tiles`, so that vector must not change while the map is in use.
    for (const BuildingObjectBase& entry : tiles)
        if (entry.tileBase) entryOfTile.emplace(entry.tileBase, &entry);

    auto refs = LayerRefs();
    for (size_t i = 0; i < kLevelLayerCount; ++i) {
        const LevelLayer& layer = kLevelLayers[i];
        const engine::Tilemap& map = *refs[i]->get();
        auto& names = level.*layer.tiles;
        auto& xs = level.*layer.posesX;
        auto& ys = level.*layer.posesY;
        auto& colors = level.*layer.colors;
        auto& transforms = level.*layer.transforms;
        const size_t count = map.tileCount();
        names.reserve(count);
        xs.reserve(count);
        ys.reserve(count);
        colors.reserve(count);
        transforms.reserve(count);
        const engine::TileBase* lastTile = nullptr;
        const BuildingObjectBase* lastEntry = nullptr;
        // Over the layer's cell bounds: x fastest, then y, then z; only occupied cells come.
        map.ForEachTileIn(map.cellBounds(),
                          [&](engine::Vector3Int cell, const engine::TileBase* tile,
                              const engine::Color& color, const engine::Matrix4x4& transform) {
                              // A run of equal tiles costs one look-up: cells A, A, B ask the map
                              // twice. A tile without an entry is remembered as null, so a run of
                              // those is not searched again either.
                              if (tile != lastTile) {
                                  auto found = entryOfTile.find(tile);
                                  lastTile = tile;
                                  lastEntry = found == entryOfTile.end() ? nullptr : found->second;
                              }
                              if (!lastEntry) return;  // not in the catalogue: not written
                              // The five lists grow together, after the only early return, so that
                              // index k stays the same cell in each. The cell's z is not stored;
                              // loading uses 0.
                              names.push_back(lastEntry->name);
                              xs.push_back(cell.x);
                              ys.push_back(cell.y);
                              colors.push_back(color);
                              transforms.push_back(transform);
                          });
    }

    if (!objectBase.empty()) {
        for (const engine::Ref<engine::Transform>& ref : thingsInStuff) {
            const engine::Transform* placed = ref.get();
            if (!placed) continue;
            // Objects are written in the order of thingsInStuff, and one that matches no entry is
            // left out of the file.
            for (const ObjBase& entry : objectBase)
                if (ObjectEntryMatches(entry, placed->gameObject()->name)) WriteObject(level, *placed);
        }
    }

    // The whole text is built before the file is touched, so a failure while building it leaves an
    // earlier save as it was. The saving screen is hidden last and stays up if either step throws.
    std::string text = WriteLevelJson(level);
    LevelStore::WriteLevelText(path, text);
    if (savingScreen) savingScreen->SetActive(false);
}

// The order matters: Init fills the references that RequirePlayfield tests. The catalogue is
// stored first, so it is replaced even when the scene check throws.
void TilemapManager::PrepareScene(const std::vector<BuildingObjectBase>& tilesInIt) {
    tiles = tilesInIt;
    Init();
    RequirePlayfield();
}

void TilemapManager::LoadMap(const std::string& path, std::string_view levelName,
                             const std::vector<BuildingObjectBase>& tilesInIt,
                             const std::vector<ObjBase>& objectBase,
                             std::vector<engine::Ref<engine::GameObject>>& allStuff,
                             const engine::GameObject* finisLine,
                             const engine::GameObject* endPortalTemplate) {
    PrepareScene(tilesInIt);
    // Read and parse first: nothing in the scene changes unless this succeeds.
    const LoadedLevel level = LoadedLevel::Read(LevelStore::LevelFilePath(path, levelName));
    BuildLevel(level.record, objectBase, allStuff, finisLine, endPortalTemplate);
}

void TilemapManager::LoadMap(const LevelData& level, const std::vector<BuildingObjectBase>& tilesInIt,
                             const std::vector<ObjBase>& objectBase,
                             std::vector<engine::Ref<engine::GameObject>>& allStuff,
                             const engine::GameObject* finisLine,
                             const engine::GameObject* endPortalTemplate) {
    PrepareScene(tilesInIt);
    BuildLevel(level, objectBase, allStuff, finisLine, endPortalTemplate);
}

void TilemapManager::BuildLevel(const LevelData& level, const std::vector<ObjBase>& objectBase,
                                std::vector<engine::Ref<engine::GameObject>>& allStuff,
                                const engine::GameObject* finisLine,
                                const engine::GameObject* endPortalTemplate) {
    // The first entry of each asset name, as the catalogue look-up by name finds it.
    std::unordered_map<std::string_view, const BuildingObjectBase*> entryOfName;
    // The keys are views of the names in `tiles`, and reportedNames below holds views of names in
    // `level`, so neither may change until this method returns.
    for (const BuildingObjectBase& entry : tiles) entryOfName.emplace(entry.name, &entry);
    std::unordered_set<std::string_view> reportedNames;

    auto refs = LayerRefs();
    std::vector<engine::TileChangeData> changes;
    for (size_t i = 0; i < kLevelLayerCount; ++i) {
        const LevelLayer& layer = kLevelLayers[i];
        const auto& names = level.*layer.tiles;
        const auto& xs = level.*layer.posesX;
        const auto& ys = level.*layer.posesY;
        const auto& colors = level.*layer.colors;
        const auto& transforms = level.*layer.transforms;
        const size_t count = ReadableCellCount(level, layer);
        changes.clear();
        changes.reserve(count);
        std::string_view lastName;
        const engine::TileBase* lastTile = nullptr;
        for (size_t k = 0; k < count; ++k) {
            // The test for 0 is needed because lastName starts out empty: an empty first name
            // would compare equal and never be looked up. After that, only a change of name costs
            // a look-up.
            if (k == 0 || names[k] != lastName) {
                lastName = names[k];
                auto found = entryOfName.find(lastName);
                lastTile = found == entryOfName.end() ? nullptr : found->second->tileBase;
            }
            // Null stands for a name without an entry and also for an entry without a tile. The
            // set lasts for the whole load, so a name used by 300 cells in two layers is reported
            // once.
            if (!lastTile) {
                // An unknown name would otherwise erase the cell; the cell is left as it is.
                if (reportedNames.insert(lastName).second)
                    engine::Log::Warning("TilemapManager: level \"" + level.name + "\" names the tile \"" +
                                         std::string(lastName) +
                                         "\", which no tile entry has; its cells are skipped");
                continue;
            }
            changes.push_back({{xs[k], ys[k], 0}, lastTile, colors[k], transforms[k]});
        }
        // One batch per layer; SetTiles ignores the tiles' colour and transform locks.
        if (!changes.empty()) refs[i]->get()->SetTiles(changes);
    }

    engine::Transform* holder = stuff->transform();
    const size_t objectCount = ReadableObjectCount(level);
    for (size_t k = 0; k < objectCount; ++k) {
        for (const ObjBase& entry : objectBase) {
            // An object whose name matches no entry is passed over without a warning, unlike an
            // unknown tile name.
            if (!ObjectEntryMatches(entry, level.obj[k])) continue;
            engine::Vector3 position{level.objPos_x[k], level.objPos_y[k], 0.0f};
            engine::GameObject* clone = engine::Instantiate(entry.objTemplate.get(), position, 0.0f);
            clone->transform()->SetEulerZ(level.objrotation_z[k]);
            clone->transform()->SetParent(holder, true);
            // Runs on the clone, not on the template, so the level's settings stay with this one
            // object.
            ApplySettings(level, k, SettingsHolder(*clone->transform()), endPortalTemplate);
            // Clones are appended and earlier entries kept; emptying the list is up to the caller.
            // The finish line created below is not added.
            allStuff.emplace_back(clone);
        }
    }

    if (finisLine) {
        // Only the height comes from the level: a template at (2, 0, 5) and an endPos of 40 give a
        // finish line at (2, 40, 5).
        engine::Vector3 at = finisLine->transform()->position();
        engine::Instantiate(finisLine, {at.x, level.endPos, at.z}, 0.0f);
    } else {
        engine::Log::Warning("TilemapManager: no finish line given; level \"" + level.name + "\" has none");
    }
}

// Works on the tilemaps it is given, not on LayerRefs, so it needs no Init. Null entries are
// skipped, and placed objects are not touched.
void TilemapManager::ClearMap(std::span<engine::Tilemap* const> maps) {
    for (engine::Tilemap* map : maps)
        if (map) map->ClearAllTiles();
}

// Clears what PrepareScene and Init set, including the flag, so the next Init ensures the save
// folder again. Tiles and objects in the scene stay; only the references to them go.
void TilemapManager::ResetForTests() {
    isInit = false;
    thingsInStuff.clear();
    stuff = nullptr;
    for (engine::Ref<engine::Tilemap>* ref : LayerRefs()) *ref = nullptr;
    tiles.clear();
}

}  // namespace vantorra
