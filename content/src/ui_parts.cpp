/*
 * Builds the menu widgets in code from a few small steps: a child object gets an anchored
 * rectangle, then a picture or text, then a button or slider on top. The composite makers attach
 * what they create to the parent they are given and return the part the caller needs to wire up.
 * Images laid over a control have their raycast target turned off, so presses reach the control
 * behind. The back key helper searches a finished tree by name, so it belongs after the widgets
 * are made.
 */
#include "ui_parts.h"

#include "shell/back_key.h"

namespace vantorra::content::ui_parts {

engine::SpriteRef Art(const char* key) { return engine::MakeSprite(key, key); }

// Returns the existing rectangle or adds one, so repeated calls on an object do not create a
// second.
engine::RectTransform* Rect(GameObject* go) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    return rt ? rt : go->AddComponent<engine::RectTransform>();
}

// A child with a rectangle anchored at one point of the parent.
GameObject* Box(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size, Vector2 position) {
    GameObject* go = GameObject::Create(name, parent->transform());
    engine::RectTransform* rt = Rect(go);
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = position;
    return go;
}

// A child stretched over the whole parent.
GameObject* Stretched(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent->transform());
    Rect(go)->Stretch();
    return go;
}

// Text runs past the sides of its box by default, so a narrow box does not break a caption.
// MakeButton switches this to wrapping for its own label.
engine::Text* Label(const std::string& name, GameObject* parent, const std::string& text, float size,
                    Color color, Vector2 anchor, Vector2 box, Vector2 position) {
    auto* label = Box(name, parent, anchor, box, position)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    return label;
}

// A null art leaves the image without a sprite, a flat rectangle of the given colour. Panel and
// the press area of the slider depend on that.
engine::Image* Picture(GameObject* go, const char* art, Color color) {
    auto* image = go->AddComponent<engine::Image>();
    if (art) image->sprite = Art(art);
    image->color = color;
    return image;
}

// A full-screen panel that swallows the taps that reach it.
GameObject* Panel(const std::string& name, GameObject* parent, Color color) {
    GameObject* panel = Stretched(name, parent);
    Picture(panel, nullptr, color);
    return panel;
}

// A button with an icon and a caption in row `row` of its panel (0 the top row).
engine::Button* MakeButton(const std::string& name, GameObject* parent, const char* icon,
                           const std::string& caption, float row, Vector2 size) {
    // Rows count downwards from kFirstRowY. The row is a float, so 1.5 places a button halfway
    // between the second and third rows.
    GameObject* go = Box(name, parent, {0.5f, 0.5f}, size, {0.0f, kFirstRowY - row * kRowStep});
    engine::Image* face = Picture(go, "button", kButtonColor);
    face->type = engine::Image::Type::Sliced;
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = face;
    if (icon) {
        auto* picture =
            Picture(Box(name + "Icon", go, {0.0f, 0.5f}, {100.0f, 100.0f}, {85.0f, 0.0f}), icon, kAccent);
        // Without this the icon would take presses meant for the button face.
        picture->raycastTarget = false;
    }
    // The label starts 160 units from the left edge and ends 40 short of the right. The icon, 100
    // wide and centred at 85, ends at 135, which leaves a gap of 25.
    engine::Text* label = Label(name + "Label", go, caption, 54.0f, kTextColor, {0.5f, 0.5f},
                                {size.x - 200.0f, size.y}, {60.0f, 0.0f});
    // Long captions shrink to fit beside the icon.
    label->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    label->resizeTextForBestFit = true;
    // Best fit may reduce the caption from 54 down to 30 and no further.
    label->resizeTextMinSize = 30.0f;
    return button;
}

// With a null art the button has no icon of its own; MakeSwitch uses this to add two pictures
// instead.
engine::Button* MakeIconButton(const std::string& name, GameObject* parent, Vector2 position, const char* art,
                               const std::string& caption, Vector2 size) {
    GameObject* go = Box(name, parent, {0.5f, 0.5f}, size, position);
    engine::Image* face = Picture(go, "button", kButtonColor);
    face->type = engine::Image::Type::Sliced;
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = face;
    const Vector2 picture = size * 0.65f;
    if (art) Picture(Box(name + "Icon", go, {0.5f, 0.5f}, picture), art, kAccent)->raycastTarget = false;
    // Hangs from the bottom edge: centred 45 below it and 60 tall, the caption lies 15 to 75 units
    // under the button.
    Label(name + "Caption", go, caption, 40.0f, kDim, {0.5f, 0.0f}, {size.x + 60.0f, 60.0f}, {0.0f, -45.0f});
    return button;
}

// Stacks the on and off pictures in the same spot and hides neither. The caller shows the one that
// fits the state through the returned pointers.
Switch MakeSwitch(const std::string& name, GameObject* parent, Vector2 position, const char* onArt,
                  const char* offArt, const std::string& caption) {
    engine::Button* button = MakeIconButton(name, parent, position, nullptr, caption);
    GameObject* go = button->gameObject();
    const Vector2 picture = kIconButtonSize * 0.65f;
    GameObject* on = Box(name + "OnImg", go, {0.5f, 0.5f}, picture);
    Picture(on, onArt, kAccent)->raycastTarget = false;
    GameObject* off = Box(name + "OffImg", go, {0.5f, 0.5f}, picture);
    Picture(off, offArt, kOffIcon)->raycastTarget = false;
    return {button, on, off};
}

// The press area, track, fill and handle are separate objects, and the slider component moves the
// last two through fillRect and handleRect.
engine::Slider* MakeSlider(const std::string& name, GameObject* parent, Vector2 position, float width,
                           float min, float max, Color fill) {
    constexpr float kTrack = 22.0f, kKnob = 64.0f;
    GameObject* go = Box(name, parent, {0.5f, 0.5f}, {width, kKnob}, position);
    // The whole row takes presses (a thin track would be hard to hit).
    Picture(go, nullptr, Color{0.0f, 0.0f, 0.0f, 0.0f});
    // The track is one knob narrower than the row, so a knob centred on either end stays inside
    // it. A width of 400 gives a track of 336, with 32 left over on each side.
    GameObject* track = Box(name + "Track", go, {0.5f, 0.5f}, {width - kKnob, kTrack});
    engine::Image* trackImage = Picture(track, "button", Color{1.0f, 1.0f, 1.0f, 0.14f});
    trackImage->type = engine::Image::Type::Sliced;
    trackImage->raycastTarget = false;
    GameObject* fillObject = Box(name + "Fill", track, {0.0f, 0.0f}, {0.0f, 0.0f});
    engine::Image* fillImage = Picture(fillObject, "button", fill);
    fillImage->type = engine::Image::Type::Sliced;
    fillImage->raycastTarget = false;
    // The height is an addition to the track's own: 42 plus 22 makes the full knob of 64 when the
    // handle spans the track.
    GameObject* handle = Box(name + "Handle", track, {0.0f, 0.0f}, {kKnob, kKnob - kTrack});
    Picture(handle, "knob", Color::white())->raycastTarget = false;
    auto* slider = go->AddComponent<engine::Slider>();
    slider->minValue = min;
    slider->maxValue = max;
    slider->fillRect = Rect(fillObject);
    slider->handleRect = Rect(handle);
    slider->targetGraphic = fillImage;
    return slider;
}

// Searches depth first, starting with the root, and returns the first match, so among duplicate
// names the earlier one wins. An object with the right name but no button does not end the search;
// its children are still tried. A null root gives null.
engine::Button* FindButton(GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->name == name)
        if (auto* button = root->GetComponent<engine::Button>()) return button;
    for (engine::Transform* child : root->transform()->children())
        if (engine::Button* button = FindButton(child->gameObject(), name)) return button;
    return nullptr;
}

// Keeps the buttons in the order of the names given. Names without a button under root are skipped
// silently, so a button created after this call is not included.
void AddBackKey(GameObject* root, std::initializer_list<const char*> buttonNames) {
    auto* back = root->AddComponent<BackKey>();
    for (const char* name : buttonNames)
        if (engine::Button* button = FindButton(root, name)) back->buttons.emplace_back(button);
}

}  // namespace vantorra::content::ui_parts
