/*
 * Links palette buttons to the BuildingCreator: Start subscribes ButtonClick to the button on the
 * same object, and each click hands over the handler's own item or template.
 */
#include "editor/palette_buttons.h"

#include "editor/building_creator.h"
#include "engine/ui.h"

namespace vantorra {

namespace {

// Finds the button on the handler's object, listens to it and fetches the controller.
template <class Handler>
void Connect(Handler& handler) {
    handler.button = handler.template GetComponent<engine::Button>();
    // Without a button no click is heard, but the creator is still fetched.
    if (engine::Button* b = handler.button.get()) b->onClick.AddListener(&handler, &Handler::ButtonClick);
    handler.buildingCreator = BuildingCreator::GetInstance();
}

}  // namespace

void BuildingButtonHandler::Start() { Connect(*this); }

void BuildingButtonHandler::ButtonClick() {
    BuildingCreator* creator = buildingCreator.get();
    if (!creator) return;
    // Cleared first, so ObjectSelected already runs with delete_ off.
    creator->delete_ = false;
    creator->ObjectSelected(item);
}

void ObjButtonHandler::Start() { Connect(*this); }

void ObjButtonHandler::ButtonClick() {
    BuildingCreator* creator = buildingCreator.get();
    if (!creator) return;
    creator->delete_ = false;
    creator->TemplateSelected(obj);
}

}  // namespace vantorra
