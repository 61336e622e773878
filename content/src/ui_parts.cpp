#include "ui_parts.h"

namespace vantorra::content::ui_parts {

engine::SpriteRef Art(const char* key) { return engine::MakeSprite(key, key); }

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

engine::Image* Picture(GameObject* go, const char* art, Color color) {
    auto* image = go->AddComponent<engine::Image>();
    if (art) image->sprite = Art(art);
    image->color = color;
    return image;
}

// A full-screen panel that swallows the taps that reach it.
GameObject* Panel(const std::string& name, GameObject* parent) {
    GameObject* panel = Stretched(name, parent);
    Picture(panel, nullptr, kPanelColor);
    return panel;
}

// A button with an icon and a caption in row `row` of its panel (0 the top row).
engine::Button* MakeButton(const std::string& name, GameObject* parent, const char* icon,
                           const std::string& caption, float row, Vector2 size) {
    GameObject* go = Box(name, parent, {0.5f, 0.5f}, size, {0.0f, kFirstRowY - row * kRowStep});
    engine::Image* face = Picture(go, "button", kButtonColor);
    face->type = engine::Image::Type::Sliced;
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = face;
    if (icon) {
        auto* picture =
            Picture(Box(name + "Icon", go, {0.0f, 0.5f}, {100.0f, 100.0f}, {85.0f, 0.0f}), icon, kAccent);
        picture->raycastTarget = false;
    }
    engine::Text* label = Label(name + "Label", go, caption, 54.0f, kTextColor, {0.5f, 0.5f},
                                {size.x - 200.0f, size.y}, {60.0f, 0.0f});
    // Long captions shrink to fit beside the icon.
    label->horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 30.0f;
    return button;
}

}  // namespace vantorra::content::ui_parts
