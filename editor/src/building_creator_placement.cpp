// BuildingCreator: the palette selection, placing objects (a portal with its exit) and
// duplicating a placed object.
#include "editor/building_creator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/tilemap.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace vantorra {

using engine::GameObject;
using engine::Vector3;

namespace {

// Where a new portal's exit first appears, from the portal's corner: left of it and a little
// higher, so both stay in view; the user drags the exit where it belongs.
constexpr Vector3 kExitOffset{-5.0f, 3.0f, 0.0f};

bool IsSwitcherTemplate(std::string_view name) {
    for (std::string_view switcher : {"Switcher1Holder", "Switcher2Holder", "Switcher3Holder",
                                      "Switcher4Holder", "Switcher5Holder", "Switcher6Holder"})
        if (name == switcher) return true;
    return false;
}

GameObject* FirstChildOf(const GameObject* object) {
    return object && object->transform()->childCount() > 0 ? object->transform()->GetChild(0)->gameObject()
                                                           : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- selection

void BuildingCreator::ObjectSelected(const BuildingObjectBase& obj) {
    holdActive = false;  // a drag in progress ends without being committed
    ClearPreview();
    SetSelectedTemplate(nullptr);
    SetSelectedObj(&obj);
}

void BuildingCreator::TemplateSelected(const ObjBase& obj) {
    ClearPreview();
    holdActive = false;
    SetSelectedObj(nullptr);
    SetSelectedTemplate(&obj);
}

void BuildingCreator::SetSelectedObj(const BuildingObjectBase* obj) {
    selectedObj = obj ? std::optional<BuildingObjectBase>(*obj) : std::nullopt;
    tileBase = delete_ ? deleteTileBase : (obj ? obj->tileBase : nullptr);
    UpdatePreview();
}

void BuildingCreator::SetSelectedTemplate(const ObjBase* obj) {
    selectedTemplate = obj ? std::optional<ObjBase>(*obj) : std::nullopt;
    objTemplate = delete_ || !obj ? nullptr : obj->objTemplate.get();
}

// ---------------------------------------------------------------- placing

void BuildingCreator::BuildTemplate(Vector3 position) {
    if (isPressingUI) return;
    if (delete_) {
        lastObjSelected = nullptr;
        return;
    }
    const GameObject* original = objTemplate.get();
    if (!original) return;
    GameObject* clone = engine::Instantiate(original, position, 0.0f);

    if (GameObject* settings = FirstChildOf(clone))
        if (auto* portal = settings->GetComponent<Portal>())
            if (const GameObject* exitTemplate = endPortalTemplate.get()) {
                GameObject* exit = engine::Instantiate(exitTemplate, position + kExitOffset, 0.0f);
                GameObject* exitChild = FirstChildOf(exit);
                portal->endPortal = exitChild ? exitChild : exit;
            }

    if (GameObject* holder = stuff.get()) clone->transform()->SetParent(holder->transform(), true);
    lastObjSelected = clone;

    const std::string& name = original->name;
    if (name == "ZoomObject") {
        objSettingsSelected = ObjectedSettingsSelected::CamZoom;
    } else if (name == "ColorChanger") {
        objSettingsSelected = ObjectedSettingsSelected::ColorChanger;
    } else if (IsSwitcherTemplate(name)) {
        objSettingsSelected = ObjectedSettingsSelected::Switcher;
        clone->transform()->SetEulerZ(rotation);  // only switchers take the brush rotation
    }
    allStuff.emplace_back(clone);
    RecordPlaced(clone, true);
}

void BuildingCreator::DuplicateObj() {
    PlayClick();
    const GameObject* source = lastObjSelected.get();
    if (!source) return;
    const engine::VirtualCamera* view = cvCam.get();
    const Vector3 centre = view ? view->transform()->position() : source->transform()->position();
    const Vector3 at{centre.x, centre.y, source->transform()->position().z};
    // A copy of every component with its settings; a portal's copy keeps the same exit.
    GameObject* copy = engine::Instantiate(source, at, source->transform()->eulerZ());
    copy->name = source->name;  // saved like its source
    if (GameObject* holder = stuff.get()) copy->transform()->SetParent(holder->transform(), true);
    lastObjSelected = copy;
    allStuff.emplace_back(copy);
    // The copy shares its source's exit: undoing the copy leaves the exit to the source.
    RecordPlaced(copy, false);
}

}  // namespace vantorra
