// BuildingCreator: showing and hiding layers while editing (never saved; a test play shows every
// layer), and stepping through the layer choice.
#include <algorithm>

#include "editor/building_creator.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/ui.h"

namespace vantorra {

namespace {

engine::TilemapRenderer* RendererOf(const engine::Tilemap* map) {
    return map ? map->gameObject()->GetComponent<engine::TilemapRenderer>() : nullptr;
}

}  // namespace

bool BuildingCreator::LayerShown(const engine::Tilemap* map) const {
    const engine::TilemapRenderer* renderer = RendererOf(map);
    return !renderer || renderer->enabled();
}

void BuildingCreator::SetLayerShown(engine::Tilemap* map, bool shown) {
    // Only the drawing goes: the layer's cells, colliders and saving stay as they are.
    if (engine::TilemapRenderer* renderer = RendererOf(map)) renderer->SetEnabled(shown);
}

void BuildingCreator::ToggleTargetLayerShown() {
    PlayClick();
    engine::Tilemap* target = TargetLayer();
    if (!target) return;
    SetLayerShown(target, !LayerShown(target));
}

void BuildingCreator::CycleLayerSelected() {
    PlayClick();
    changeLayerSelected((static_cast<int32_t>(layerSelected) + 1) % kLayerChoices);
}

void BuildingCreator::ShowHiddenLayersForTest() {
    hiddenForTest_.clear();
    for (engine::Tilemap* map : LevelLayers())
        if (!LayerShown(map)) {
            hiddenForTest_.emplace_back(map);
            SetLayerShown(map, true);
        }
}

void BuildingCreator::HideLayersAgainAfterTest() {
    for (const engine::Ref<engine::Tilemap>& ref : hiddenForTest_) SetLayerShown(ref.get(), false);
    hiddenForTest_.clear();
}

}  // namespace vantorra
