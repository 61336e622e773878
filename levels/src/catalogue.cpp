/*
 * Finds tile entries by linear search and ties a placed object to its template by name. The first
 * match wins, so an earlier duplicate hides a later one, and no match gives null. Returned
 * pointers point into the caller's catalogue and last no longer than it does.
 */
#include "levels/catalogue.h"

#include "engine/game_object.h"

namespace vantorra {

const BuildingObjectBase* FindTileEntryByTile(std::span<const BuildingObjectBase> catalogue,
                                              const engine::TileBase* tile) {
    if (!tile) return nullptr;
    for (const BuildingObjectBase& entry : catalogue) {
        if (entry.tileBase == tile) return &entry;
    }
    return nullptr;
}

const BuildingObjectBase* FindTileEntryByName(std::span<const BuildingObjectBase> catalogue,
                                              std::string_view assetName) {
    for (const BuildingObjectBase& entry : catalogue) {
        if (entry.name == assetName) return &entry;
    }
    return nullptr;
}

bool IsCloneName(std::string_view objectName, std::string_view templateName) {
    constexpr std::string_view kClone = "(Clone)";
    // The length test rejects leftovers between prefix and suffix: "Spike(Clone)" matches "Spike",
    // "Spike2(Clone)" does not.
    return objectName.size() == templateName.size() + kClone.size() && objectName.starts_with(templateName) &&
           objectName.ends_with(kClone);
}

bool ObjectEntryMatches(const ObjBase& entry, std::string_view objectName) {
    const engine::GameObject* objectTemplate = entry.objTemplate.get();
    return objectTemplate && IsCloneName(objectName, objectTemplate->name);
}

}  // namespace vantorra
