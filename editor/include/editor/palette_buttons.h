#pragma once
// The palette buttons: each carries one catalogue entry and hands it to the editor controller
// when pressed. The entry must also be in the controller's matching catalogue list, or the level
// writer cannot name what the button placed.

#include "engine/component.h"
#include "engine/object.h"
#include "levels/catalogue.h"

namespace engine {
class Button;
}

namespace vantorra {

class BuildingCreator;

// On each tile-palette button.
class BuildingButtonHandler : public engine::Component {
    ENGINE_COMPONENT(BuildingButtonHandler)
   public:
    BuildingObjectBase item;                       // scene: the entry this button selects
    engine::Ref<engine::Button> button;            // the button on the same object
    engine::Ref<BuildingCreator> buildingCreator;  // the single editor controller

    // Scene start: finds the button, listens to its presses, fetches the controller.
    void Start() override;
    // Erase mode off, then the controller selects `item`.
    void ButtonClick();
};

// On each object-palette button.
class ObjButtonHandler : public engine::Component {
    ENGINE_COMPONENT(ObjButtonHandler)
   public:
    ObjBase obj;  // scene: the entry this button selects
    engine::Ref<engine::Button> button;
    engine::Ref<BuildingCreator> buildingCreator;

    void Start() override;
    // Erase mode off, then the controller selects `obj`.
    void ButtonClick();
};

}  // namespace vantorra
