// BuildingCreator: copy, cut, paste and delete of a rectangle of cells on the layer a stroke
// lands in, with the placed objects whose corner lies in it. Pasted objects keep their settings;
// a pasted portal gets an exit of its own. Cut, paste and delete are one step of the history each.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editor/building_creator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/tilemap.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace vantorra {

using engine::GameObject;
using engine::Vector3;
using engine::Vector3Int;

namespace {

// Rounds down rather than toward zero, so a corner at -0.5 belongs to cell -1 and cells left of or
// below the origin are not merged with cell 0.
Vector3Int CellOf(Vector3 corner) {
    return {static_cast<int>(std::floor(corner.x)), static_cast<int>(std::floor(corner.y)), 0};
}

// The box is inclusive: its size is the distance to the last cell, not a count. A box at x 2 with
// size 2 holds the cells 2, 3 and 4.
bool Inside(const engine::BoundsInt& box, Vector3Int cell) {
    return cell.x >= box.position.x && cell.x <= box.position.x + box.size.x && cell.y >= box.position.y &&
           cell.y <= box.position.y + box.size.y;
}

Portal* PortalOf(const GameObject* placed) {
    if (!placed || placed->transform()->childCount() == 0) return nullptr;
    return placed->transform()->GetChild(0)->gameObject()->GetComponent<Portal>();
}

}  // namespace

// The finish line is left out, so copying or deleting a region does not touch it. References whose
// object is gone are skipped.
std::vector<GameObject*> BuildingCreator::ObjectsIn(const engine::BoundsInt& box) const {
    std::vector<GameObject*> out;
    for (const engine::Ref<GameObject>& ref : allStuff)
        if (GameObject* placed = ref.get(); placed && placed != finishLine.get())
            if (Inside(box, CellOf(placed->transform()->position()))) out.push_back(placed);
    return out;
}

void BuildingCreator::CopyRegion(Vector3Int from, Vector3Int to) {
    const engine::BoundsInt box = editor_rules::InclusiveRange(from, to);
    // The old contents go even when the new region turns out to be empty. Without a target layer
    // there are no cells, but objects are still copied.
    clipboard_ = Clipboard{};
    clipboard_.origin = box.position;
    // The layer is given one more per axis, because an inclusive box around a single cell has size
    // 0 and would otherwise cover nothing.
    if (engine::Tilemap* map = TargetLayer())
        map->ForEachTileIn(engine::BoundsInt{box.position, box.size + Vector3Int{1, 1, 1}},
                           [&](Vector3Int cell, const engine::TileBase* tile, const engine::Color& color,
                               const engine::Matrix4x4& transform) {
                               // Cells are kept relative to the box's corner. With the corner at
                               // (3, 2), a tile at (5, 2) is stored as (2, 0), and pasting at (10,
                               // 0) puts it at (12, 0).
                               clipboard_.cells.push_back({cell - box.position, tile, color, transform});
                           });
    // The copies wait under a template root of their own: they keep every setting and are never
    // part of the level until pasted.
    if (GameObject* old = clipboardKeeper_.get()) engine::Destroy(old);
    GameObject* keeper = engine::World::Current().CreateTemplate("EditorClipboard");
    clipboardKeeper_ = keeper;
    for (GameObject* placed : ObjectsIn(box)) {
        GameObject* copy = engine::Instantiate(placed, keeper->transform());
        copy->name = placed->name;
        // Under the keeper the position is the offset from the region's corner, which PasteAt adds
        // to the new corner.
        copy->transform()->SetPosition(placed->transform()->position() - CellCorner(box.position));
        clipboard_.objects.emplace_back(copy);
        const Portal* portal = PortalOf(placed);
        const GameObject* exit = portal ? portal->endPortal.get() : nullptr;
        // Measured from the portal's root to the exit's root, because endPortal may point at a
        // child. A portal without an exit, or an object that is no portal, stores zero to keep the
        // lists in step.
        clipboard_.exitOffsets.push_back(exit ? exit->transform()->root()->transform()->position() -
                                                    placed->transform()->position()
                                              : Vector3{});
        GameObject* exitCopy =
            exit ? engine::Instantiate(exit->transform()->root()->gameObject(), keeper->transform())
                 : nullptr;
        if (exitCopy) exitCopy->name = exit->transform()->root()->gameObject()->name;
        // Added even when null: objects, exitOffsets and exits share one index in PasteAt.
        clipboard_.exits.emplace_back(exitCopy);
    }
}

void BuildingCreator::DeleteRegion(Vector3Int from, Vector3Int to) {
    const engine::BoundsInt box = editor_rules::InclusiveRange(from, to);
    // Groups the tiles and the objects, so that a single undo brings back both.
    history_.BeginGroup();
    if (engine::Tilemap* map = TargetLayer()) {
        // The cells are gathered first and erased afterwards, so the layer is not changed while it
        // is being walked.
        std::vector<engine::TileChangeData> erase;
        map->ForEachTileIn(
            engine::BoundsInt{box.position, box.size + Vector3Int{1, 1, 1}},
            [&](Vector3Int cell, const engine::TileBase*, const engine::Color&, const engine::Matrix4x4&) {
                erase.push_back({cell, nullptr});
            });
        history_.ApplyTiles(*map, erase);
    }
    // ObjectsIn returns a list of its own, so the loop does not depend on allStuff staying
    // unchanged while objects are erased.
    for (GameObject* placed : ObjectsIn(box)) ErasePlacedObject(placed);
    history_.EndGroup();
}

void BuildingCreator::CutRegion(Vector3Int from, Vector3Int to) {
    // The copy must come first, as DeleteRegion empties the region. The clipboard holds separate
    // instances, so it outlives the deletion.
    CopyRegion(from, to);
    DeleteRegion(from, to);
}

void BuildingCreator::PasteAt(Vector3Int at) {
    history_.BeginGroup();
    // The tiles go to the layer that is the target now, which need not be the one they were copied
    // from.
    if (engine::Tilemap* map = TargetLayer(); map && !clipboard_.cells.empty()) {
        // Shifts a copy of the cells, so the clipboard stays relative and can be pasted again.
        std::vector<engine::TileChangeData> paint = clipboard_.cells;
        for (engine::TileChangeData& change : paint) change.position = change.position + at;
        history_.ApplyTiles(*map, paint);
    }
    const Vector3 corner = CellCorner(at);
    for (size_t i = 0; i < clipboard_.objects.size(); ++i) {
        const GameObject* source = clipboard_.objects[i].get();
        // A copy that no longer exists is skipped, while the index still moves on for the exit
        // lists.
        if (!source) continue;
        GameObject* pasted = engine::Instantiate(source, stuff ? stuff->transform() : nullptr);
        pasted->name = source->name;
        pasted->transform()->SetPosition(corner + source->transform()->position());
        if (Portal* portal = PortalOf(pasted)) {
            if (const GameObject* exitSource = clipboard_.exits[i].get()) {
                // Its own exit, where the copied portal's exit stood from it.
                GameObject* exit = engine::Instantiate(exitSource, nullptr);
                exit->name = exitSource->name;
                exit->transform()->SetPosition(pasted->transform()->position() + clipboard_.exitOffsets[i]);
                exit->SetActive(true);
                // The portal is linked to the exit's first child, or to the exit itself when it
                // has none.
                GameObject* exitChild =
                    exit->transform()->childCount() > 0 ? exit->transform()->GetChild(0)->gameObject() : exit;
                portal->endPortal = exitChild;
            } else {
                // The source had no exit when it was copied, so the pasted portal gets none
                // either.
                portal->endPortal = nullptr;
            }
        }
        allStuff.emplace_back(pasted);
        // Each turn replaces the last, so the final pasted object ends up selected.
        lastObjSelected = pasted;
        RecordPlaced(pasted, true);
    }
    history_.EndGroup();
}

void BuildingCreator::PasteAtViewCentre() {
    const engine::VirtualCamera* view = cvCam.get();
    const Vector3 centre = view ? view->transform()->position() : Vector3{};
    // The centre cell becomes the lower left corner of the pasted region, not its middle. Without
    // a view the paste starts at cell (0, 0).
    PasteAt(CellOf(centre));
}

}  // namespace vantorra
