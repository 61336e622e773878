#pragma once
// Catalogue entries: level files name their tiles by tile entries and their objects by object
// entries, never by pictures or scene objects. Both catalogues are lists set in the scenes
// (content/); the level writer and reader take them as arguments.
//
// The writer and reader expect of a catalogue: asset names unique within the tile catalogue, no
// two tile entries sharing a tile asset, and every object template with a first child carrying
// its settings component.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/object.h"

namespace engine {
class GameObject;
class TileBase;
}  // namespace engine

namespace vantorra {

// The gameplay layer a tile belongs to when the editor draws on its normal layer.
enum class Category : int32_t {
    Platforms = 0,
    PlayerKillers = 1,
    Lava = 2,
    LavaTiles = 3,
    ReflectiveStuff = 4,
    Line = 5,
};

// Kind of a placeable object, for grouping the palette; nothing branches on it.
enum class ObjType : int32_t {
    ColorStuff = 0,
    CamStuff = 1,
    OtherStuff = 2,
};

// A tile entry. Its asset name is the tile name level files store.
struct BuildingObjectBase {
    std::string name;  // asset name
    std::string id;    // identifier text; no save, load or editor operation reads it
    ::vantorra::Category category = ::vantorra::Category::Platforms;
    // The tile the entry paints: long-lived catalogue data owned by the scene content.
    const engine::TileBase* tileBase = nullptr;

    const engine::TileBase* TileBase() const { return tileBase; }
    ::vantorra::Category Category() const { return category; }
};

// An object entry: the template that placing clones. Its clones are named after the template
// followed by "(Clone)", and level files identify placed objects by that name.
struct ObjBase {
    std::string name;  // asset name
    ::vantorra::ObjType type = ::vantorra::ObjType::OtherStuff;
    engine::Ref<engine::GameObject> objTemplate;

    const engine::Ref<engine::GameObject>& ObjTemplate() const { return objTemplate; }
    ::vantorra::ObjType Type() const { return type; }
};

// The first entry whose tile asset is `tile` itself (identity, not name); nullptr when none is,
// or when `tile` is null.
const BuildingObjectBase* FindTileEntryByTile(std::span<const BuildingObjectBase> catalogue,
                                              const engine::TileBase* tile);

// The first entry whose asset name equals `assetName` exactly (case-sensitive); nullptr when none.
const BuildingObjectBase* FindTileEntryByName(std::span<const BuildingObjectBase> catalogue,
                                              std::string_view assetName);

// True when `objectName` is `templateName` followed by "(Clone)" exactly.
bool IsCloneName(std::string_view objectName, std::string_view templateName);

// True when a scene object named `objectName` belongs to `entry`: it is named after the entry's
// template followed by "(Clone)". An entry whose template is missing matches nothing. Writer and
// reader test every entry of the list in order and do not stop at the first match.
bool ObjectEntryMatches(const ObjBase& entry, std::string_view objectName);

}  // namespace vantorra
