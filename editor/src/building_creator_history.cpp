// BuildingCreator: undo and redo. Cell changes are recorded where they are drawn
// (building_creator_drawing.cpp); placed objects are recorded here: placing, duplicating and
// erasing (a portal with its exit) and moving. An erased object is only deactivated while the
// history may bring it back; an inactive object is neither picked nor saved.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "editor/building_creator.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace vantorra {

using engine::GameObject;
using engine::Vector3;

namespace {

// Placed objects that appear (placed, duplicated) or disappear (erased) together. A gone object
// waits, inactive, under the editor's keeper (a template root: it never runs, draws, collides or
// is saved) so that undoing brings back the very object with all its settings.
class PresenceEdit final : public EditAction {
   public:
    PresenceEdit(BuildingCreator& editor, const std::vector<GameObject*>& objects, bool placed)
        : editor_(&editor), placed_(placed) {
        for (GameObject* object : objects) {
            engine::Transform* parent = object->transform()->parent();
            entries_.push_back({object, parent ? parent->gameObject() : nullptr});
        }
    }
    void Undo() override { Show(!placed_); }
    void Redo() override { Show(placed_); }

   private:
    struct Entry {
        engine::Ref<GameObject> object, parent;
    };
    void Show(bool present) {
        for (const Entry& entry : entries_) {
            GameObject* object = entry.object.get();
            if (!object) continue;
            GameObject* parent = entry.parent.get();
            auto& all = editor_->allStuff;
            std::erase_if(all, [object](const engine::Ref<GameObject>& r) { return r.get() == object; });
            if (present) {
                object->transform()->SetParent(parent ? parent->transform() : nullptr, true);
                object->SetActive(true);
                // Only placed objects (not a portal's exit) are in the editor's list.
                if (parent && parent == editor_->stuff.get()) all.emplace_back(object);
            } else {
                object->SetActive(false);
                object->transform()->SetParent(editor_->UndoKeeper()->transform(), true);
                if (editor_->lastObjSelected.get() == object) editor_->lastObjSelected = nullptr;
            }
        }
    }
    BuildingCreator* editor_;
    std::vector<Entry> entries_;
    bool placed_;
};

class MoveEdit final : public EditAction {
   public:
    MoveEdit(GameObject& object, Vector3 from, Vector3 to) : object_(&object), from_(from), to_(to) {}
    void Undo() override {
        if (GameObject* object = object_.get()) object->transform()->SetPosition(from_);
    }
    void Redo() override {
        if (GameObject* object = object_.get()) object->transform()->SetPosition(to_);
    }

   private:
    engine::Ref<GameObject> object_;
    Vector3 from_, to_;
};

}  // namespace

// A placed object with the exit of its portal, if it has one.
static std::vector<GameObject*> WithExit(GameObject* placed, bool withExit = true) {
    std::vector<GameObject*> out{placed};
    if (withExit && placed->transform()->childCount() > 0)
        if (const Portal* portal = placed->transform()->GetChild(0)->gameObject()->GetComponent<Portal>())
            if (GameObject* exit = portal->endPortal.get()) {
                GameObject* root = exit->transform()->root()->gameObject();
                if (root != placed) out.emplace_back(root);
            }
    return out;
}

void BuildingCreator::RecordPlaced(GameObject* placed, bool withExit) {
    if (placed) history_.Record(std::make_unique<PresenceEdit>(*this, WithExit(placed, withExit), true));
}

void BuildingCreator::ErasePlacedObject(GameObject* placed) {
    auto edit = std::make_unique<PresenceEdit>(*this, WithExit(placed), false);
    edit->Redo();
    history_.Record(std::move(edit));
}

void BuildingCreator::BeginObjectDrag(GameObject* placed) {
    dragged_ = placed;
    dragFrom_ = placed ? placed->transform()->position() : Vector3{};
}

void BuildingCreator::EndObjectDrag() {
    GameObject* placed = dragged_.get();
    dragged_ = nullptr;
    if (!placed) return;
    const Vector3 to = placed->transform()->position();
    if (to != dragFrom_) history_.Record(std::make_unique<MoveEdit>(*placed, dragFrom_, to));
}

GameObject* BuildingCreator::UndoKeeper() {
    if (!undoKeeper_) undoKeeper_ = engine::World::Current().CreateTemplate("EditorUndoKeeper");
    return undoKeeper_.get();
}

void BuildingCreator::ForgetHistory() {
    history_.Clear();
    dragged_ = nullptr;
    // What only the history could bring back goes for good.
    if (GameObject* keeper = undoKeeper_.get()) engine::Destroy(keeper);
    undoKeeper_ = nullptr;
}

void BuildingCreator::Undo() {
    // The preview is not part of the level: it is cleared so an undone cell does not linger under it.
    ClearPreview();
    EndObjectDrag();
    history_.Undo();
}

void BuildingCreator::Redo() {
    ClearPreview();
    EndObjectDrag();
    history_.Redo();
}

void BuildingCreator::UpdateHistory() {
    const engine::InputSystem& input = engine::InputSystem::Current();
    if (input.GetKeyDown(engine::KeyCode::Undo)) Undo();
    if (input.GetKeyDown(engine::KeyCode::Redo)) Redo();
    if (engine::Button* button = undoButton.get()) button->interactable = history_.CanUndo();
    if (engine::Button* button = redoButton.get()) button->interactable = history_.CanRedo();
}

}  // namespace vantorra
