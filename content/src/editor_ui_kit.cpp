/*
 * Builds the editor's widgets as trees of child objects under a parent the caller gives. Node,
 * Cover and Band create an object and lay out its rectangle; Paint and Caption then put a picture
 * or text on it, and the larger builders combine these into buttons, sliders, fields, check rows
 * and modals. Children are named after their widget plus a suffix, which LabelOf relies on to find
 * a caption again. The builders keep no state: they hand back the component or object that the
 * caller must wire up. Live behaviour comes from EveryFrame, which attaches a callback to a host
 * object.
 */
#include "editor_ui_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/ui.h"

namespace vantorra::content::editor_ui {

using engine::GameObject;
using engine::Vector2;

// Reuses the rectangle already on the object and adds one only if it is missing, so repeated calls
// reach the same layout.
engine::RectTransform* RectOf(GameObject* go) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    return rt ? rt : go->AddComponent<engine::RectTransform>();
}

GameObject* Node(const std::string& name, GameObject* parent, const Place& place) {
    GameObject* go = GameObject::Create(name, parent->transform());
    engine::RectTransform* rt = RectOf(go);
    // With both anchors on one point the rectangle doesn't stretch with its parent, so sizeDelta
    // is its actual size.
    rt->anchorMin = rt->anchorMax = place.anchor;
    rt->pivot = place.pivot;
    rt->sizeDelta = place.size;
    rt->anchoredPosition = place.offset;
    return go;
}

GameObject* Cover(const std::string& name, GameObject* parent, float inset) {
    GameObject* go = GameObject::Create(name, parent->transform());
    engine::RectTransform* rt = RectOf(go);
    rt->Stretch();
    rt->SetOffsetMin({inset, inset});
    rt->SetOffsetMax({-inset, -inset});
    return go;
}

// The pivot shares the edge's height, so the band grows inward from that edge. A sizeDelta width
// of 0 adds nothing to the anchored span, which leaves exactly the parent's width.
GameObject* Band(const std::string& name, GameObject* parent, float edge, float height) {
    GameObject* go = GameObject::Create(name, parent->transform());
    engine::RectTransform* rt = RectOf(go);
    rt->anchorMin = {0.0f, edge};
    rt->anchorMax = {1.0f, edge};
    rt->pivot = {0.5f, edge};
    rt->sizeDelta = {0.0f, height};
    rt->anchoredPosition = {};
    return go;
}

engine::Image* Paint(GameObject* go, const char* art, engine::Color color, bool sliced) {
    auto* image = go->AddComponent<engine::Image>();
    if (art) image->sprite = engine::MakeSprite(art, art);
    image->color = color;
    if (sliced) image->type = engine::Image::Type::Sliced;
    return image;
}

GameObject* Card(const std::string& name, GameObject* parent, const Place& place) {
    GameObject* card = Node(name, parent, place);
    Paint(card, "panel", kCard, true);
    return card;
}

engine::Text* Caption(const std::string& name, GameObject* parent, const std::string& text, float size,
                      engine::Color color, const Place& place, engine::TextAnchor alignment) {
    auto* label = Node(name, parent, place)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    label->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    // Text too long for its box wraps and shrinks, but to no less than 60% of the asked size: 34
    // may drop to 20.4.
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = size * 0.6f;
    return label;
}

engine::Button* MakeButton(const std::string& name, GameObject* parent, const Place& place,
                           const ButtonLook& look) {
    GameObject* go = Node(name, parent, place);
    engine::Image* face = Paint(go, "button", look.face, true);
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = face;
    const Vector2 size = place.size;
    // A button wider than 1.8 times its height puts the icon beside the caption. At 300 by 100 the
    // icon is 55 across, centred 55 from the left edge, and the caption is 180 wide, running from
    // 95 to 275. At 100 by 100 with a caption, the icon spans heights 37 to 87 and the caption
    // sits below it, from 3 to 37.
    const bool wide = size.x > size.y * 1.8f;
    const bool hasCaption = !look.caption.empty();
    if (look.icon) {
        const float side = wide ? size.y * 0.55f : (hasCaption ? size.y * 0.5f : size.y * 0.62f);
        Place at{{0.5f, 0.5f}, {side, side}, {0.0f, hasCaption ? size.y * 0.12f : 0.0f}};
        if (wide) at = {{0.0f, 0.5f}, {side, side}, {size.y * 0.55f, 0.0f}};
        // The icon ignores presses so that they land on the button's face.
        Paint(Node(name + "Icon", go, at), look.icon, look.ink)->raycastTarget = false;
    }
    if (hasCaption) {
        Place at{{0.5f, 0.5f}, {size.x - 24.0f, size.y * 0.42f}, {0.0f, 0.0f}};
        if (look.icon && !wide) at = {{0.5f, 0.0f}, {size.x - 16.0f, size.y * 0.34f}, {0.0f, size.y * 0.2f}};
        if (look.icon && wide)
            at = {{0.5f, 0.5f}, {size.x - size.y * 1.2f, size.y * 0.5f}, {size.y * 0.35f, 0.0f}};
        Caption(name + "Label", go, look.caption, look.captionSize, look.ink, at);
    }
    return button;
}

// Returns null for a button made without a caption. The lookup uses the button's current name, so
// renaming the object breaks it.
engine::Text* LabelOf(engine::Button* button) {
    engine::Transform* label = button->transform()->Find(button->name() + "Label");
    return label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
}

engine::Slider* MakeSlider(const std::string& name, GameObject* parent, const Place& place, float min,
                           float max, engine::Color color) {
    GameObject* go = Node(name, parent, place);
    Paint(go, "button", engine::Color{1.0f, 1.0f, 1.0f, 0.14f}, true);
    auto* slider = go->AddComponent<engine::Slider>();
    slider->minValue = min;
    slider->maxValue = max;
    const float knob = place.size.y;
    // Insetting by 30% of the height leaves a fill 40% as high as the track: 20 units on a slider
    // 50 high.
    GameObject* fillArea = Cover(name + "FillArea", go, place.size.y * 0.3f);
    GameObject* fill = Cover(name + "Fill", fillArea);
    Paint(fill, "button", color, true)->raycastTarget = false;
    slider->fillRect = RectOf(fill);
    GameObject* slideArea = Cover(name + "HandleArea", go);
    // Half a knob is kept free at both ends, so the knob's centre can reach the minimum and
    // maximum without its edge leaving the track.
    RectOf(slideArea)->SetOffsetMin({knob * 0.5f, 0.0f});
    RectOf(slideArea)->SetOffsetMax({-knob * 0.5f, 0.0f});
    GameObject* handle = Node(name + "Handle", slideArea, {{0.0f, 0.5f}, {knob, knob}});
    Paint(handle, "knob", kText);
    slider->handleRect = RectOf(handle);
    slider->targetGraphic = handle->GetComponent<engine::Image>();
    return slider;
}

engine::InputField* MakeField(const std::string& name, GameObject* parent, const Place& place,
                              const std::string& placeholder) {
    GameObject* go = Node(name, parent, place);
    Paint(go, "button", engine::Color{0.07f, 0.06f, 0.16f, 1.0f}, true);
    auto* field = go->AddComponent<engine::InputField>();
    // Text and placeholder share one box, 18 units in from the sides and 8 from top and bottom, so
    // typed text starts where the placeholder did.
    const Place inner{{0.5f, 0.5f}, {place.size.x - 36.0f, place.size.y - 16.0f}};
    field->textComponent =
        Caption(name + "Text", go, "", place.size.y * 0.45f, kText, inner, engine::TextAnchor::MiddleLeft);
    field->placeholder = Caption(name + "Placeholder", go, placeholder, place.size.y * 0.4f, kDim, inner,
                                 engine::TextAnchor::MiddleLeft);
    return field;
}

// The card is a child of the returned veil, so showing, hiding or reordering the veil carries the
// card with it.
GameObject* Modal(const std::string& name, GameObject* parent, Vector2 cardSize, GameObject*& card,
                  float dim) {
    GameObject* veil = Cover(name, parent);
    Paint(veil, nullptr, engine::Color{0.0f, 0.0f, 0.02f, dim});
    card = Card(name + "Card", veil, {{0.5f, 0.5f}, cardSize});
    return veil;
}

void ToFront(GameObject* go) { go->transform()->SetAsLastSibling(); }

namespace {

class EditorEveryFrame : public engine::Component {
    ENGINE_COMPONENT(EditorEveryFrame)
   public:
    std::function<void()> refresh;
    void LateUpdate() override {
        if (refresh) refresh();
    }
};

}  // namespace

void EveryFrame(GameObject* host, std::function<void()> refresh) {
    // Each call adds another component, so one host can carry several callbacks. Whatever a
    // callback captures must stay valid as long as the host can run it.
    host->AddComponent<EditorEveryFrame>()->refresh = std::move(refresh);
}

std::string ClockText(float seconds) {
    // Rounding to whole tenths before splitting carries correctly: 59.96 becomes 600 tenths and
    // reads "1:00.0", not "0:60.0".
    const int tenths = static_cast<int>(std::lround(std::max(seconds, 0.0f) * 10.0f));
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

engine::Button* CheckRow(const std::string& name, GameObject* parent, const std::string& caption,
                         const Place& place, GameObject*& icon) {
    GameObject* row = Node(name, parent, place);
    // An almost clear face: the row reads as a line of the card, yet all of it takes the press.
    engine::Image* face = Paint(row, "button", engine::Color{1.0f, 1.0f, 1.0f, 0.04f}, true);
    auto* button = row->AddComponent<engine::Button>();
    button->targetGraphic = face;
    // In a row 600 by 60 the box is 45 wide and ends 14 from the right edge, spanning 541 to 586.
    // The caption runs from 14 to 529, which leaves a gap of 12.
    const float side = place.size.y * 0.75f;
    Caption(name + "Label", row, caption, place.size.y * 0.48f, kText,
            {{0.0f, 0.5f}, {place.size.x - side - 40.0f, place.size.y}, {14.0f, 0.0f}, {0.0f, 0.5f}},
            engine::TextAnchor::MiddleLeft);
    GameObject* box = Node(name + "Box", row, {{1.0f, 0.5f}, {side, side}, {-14.0f, 0.0f}, {1.0f, 0.5f}});
    Paint(box, "panel_outline", kDim, true)->raycastTarget = false;
    icon = Node(name + "Check", box, {{0.5f, 0.5f}, {side * 0.9f, side * 0.9f}});
    Paint(icon, "icon_check", kAccent)->raycastTarget = false;
    return button;
}

std::function<void()> ToggleOf(GameObject* go) {
    // The action may outlive the object, so it holds a Ref and does nothing once that yields null.
    // It flips the object's own active flag, whatever its parents' state.
    engine::Ref<GameObject> target(go);
    return [target] {
        if (GameObject* t = target.get()) t->SetActive(!t->activeSelf());
    };
}

}  // namespace vantorra::content::editor_ui
