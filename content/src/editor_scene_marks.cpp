// The editor's selection marks: a glowing ring around the selected placed object and a frame
// around the palette button of the selected entry.
#include <vector>

#include "editor/building_creator.h"
#include "editor/palette_buttons.h"
#include "editor_scene_ui.h"
#include "editor_ui_kit.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace vantorra::content::editor_canvas {

using engine::GameObject;

namespace {

// Width and height of the square ring sprite built in AddSelectionMarks.
constexpr float kRingSize = 2.6f;

// Keeps both marks in step with the controller, which it polls in LateUpdate instead of being told
// of changes. It sits on an object of its own that is never hidden here, so switching the ring or
// the frame off does not stop the updates.
class EditorSelectionMarks : public engine::Component {
    ENGINE_COMPONENT(EditorSelectionMarks)
   public:
    engine::Ref<BuildingCreator> creator;
    engine::Ref<GameObject> ring;   // in the world
    engine::Ref<GameObject> frame;  // in the palette

    void LateUpdate() override {
        const BuildingCreator* bc = creator.get();
        if (!bc) return;
        const GameObject* selected = bc->lastObjSelected.get();
        if (GameObject* r = ring.get()) {
            // A last selected object is not enough: the ring also needs an object entry to be the
            // current selection, so it goes away while hasSelectedTemplate is false even if
            // lastObjSelected still points at something.
            const bool show = selected && bc->hasSelectedTemplate;
            // This runs each frame, so SetActive is called only when the state really changes.
            if (r->activeSelf() != show) r->SetActive(show);
            if (show) {
                const engine::Vector3 at = selected->transform()->position();
                // The position is copied each frame rather than set by parenting, so the ring
                // follows a moved object without becoming part of it. The z offset keeps the two
                // off the same depth.
                r->transform()->SetPosition({at.x, at.y, at.z - 0.5f});
            }
        }
        MarkPaletteButton(*bc);
    }

   private:
    // The button whose entry is the selection, or none.
    GameObject* SelectedButton(const BuildingCreator& bc) const {
        // Walks all objects of the world and returns the first match, which is too much work for
        // each frame. MarkPaletteButton therefore calls it only after its key or shown flag has
        // changed.
        for (GameObject* go : engine::World::Current().objects()) {
            // Buttons on a hidden page or in a closed drawer are passed over, so a selection can
            // exist without a button to frame.
            if (!go->activeInHierarchy()) continue;
            // Tile entries are matched by name, while object entries further down are matched by
            // the identity of their template.
            if (bc.selectedObj)
                if (const auto* tile = go->GetComponent<BuildingButtonHandler>();
                    tile && tile->item.name == bc.selectedObj->name)
                    return go;
            if (bc.selectedTemplate)
                if (const auto* object = go->GetComponent<ObjButtonHandler>();
                    object && object->obj.objTemplate.get() == bc.selectedTemplate->objTemplate.get())
                    return go;
        }
        return nullptr;
    }

    void MarkPaletteButton(const BuildingCreator& bc) {
        GameObject* f = frame.get();
        if (!f) return;
        // Only a change of the selection (or of the shown palette) moves the frame.
        const std::string key = bc.selectedObj        ? bc.selectedObj->name
                                : bc.selectedTemplate ? "obj:" + bc.selectedTemplate->name
                                                      : std::string();
        // The page to watch depends on the kind of selection. Closing the drawer makes this false
        // and reopening makes it true again, and that flip gets the frame placed anew under an
        // unchanged key.
        const bool paletteShown = bc.hasSelectedTemplate
                                      ? bc.BuildStuffPnl && bc.BuildStuffPnl->activeInHierarchy()
                                      : bc.BuildBlocksPnl && bc.BuildBlocksPnl->activeInHierarchy();
        // The "obj:" prefix in the key matters here: a tile and an object that are both named
        // "Portal" give "Portal" and "obj:Portal", so going from one to the other still counts as
        // a change.
        if (key == markedKey_ && paletteShown == markedShown_) return;
        // Both values are stored before the search, so a search that finds nothing is not repeated
        // until one of them changes.
        markedKey_ = key;
        markedShown_ = paletteShown;
        GameObject* button = key.empty() ? nullptr : SelectedButton(bc);
        if (!button) {
            f->SetActive(false);
            return;
        }
        // As a child of the button the frame scrolls and hides along with it. The stretch comes
        // after the move because it is the new parent that the frame has to cover.
        f->transform()->SetParent(button->transform(), false);
        editor_ui::RectOf(f)->Stretch();
        f->SetActive(true);
    }

    // Starts unlike the empty key of "nothing selected", so the first call gets past the
    // comparison and settles the frame's state.
    std::string markedKey_ = "-";
    bool markedShown_ = false;
};

}  // namespace

void AddSelectionMarks(BuildingCreator& bc, GameObject* canvasRoot) {
    GameObject* marks = GameObject::Create("SelectionMarks");
    auto* component = marks->AddComponent<EditorSelectionMarks>();
    // The component needs the controller before its first LateUpdate can do anything; the ring and
    // the frame are handed over below, once they are built.
    component->creator = &bc;

    GameObject* ring = GameObject::Create("SelectedObjectRing", marks->transform());
    auto* sprite = ring->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = engine::MakeSprite("SelectedObjectRing", "ring", {kRingSize, kRingSize});
    sprite->color = editor_ui::kGold;
    sprite->blend = engine::BlendMode::Additive;
    sprite->sortingOrder = 90;
    ring->SetActive(false);
    component->ring = ring;

    GameObject* frame = editor_ui::Cover("SelectedEntryFrame", canvasRoot);
    auto* image = editor_ui::Paint(frame, "panel_outline", editor_ui::kGold, true);
    // The frame lies over the button it marks and would otherwise catch the taps meant for that
    // button.
    image->raycastTarget = false;
    frame->SetActive(false);
    component->frame = frame;
}

}  // namespace vantorra::content::editor_canvas
