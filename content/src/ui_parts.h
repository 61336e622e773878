#pragma once
// The building blocks of the game's screen panels (the level run's and the infinite mode's): one
// look, dark glass with neon text, and the few widget shapes every panel is made of. Internal to
// content/.

#include <initializer_list>
#include <string>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/ui.h"

namespace vantorra::content::ui_parts {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The look of the run's panels: dark glass with neon text.
inline constexpr Color kPanelColor{0.02f, 0.01f, 0.06f, 0.82f};
// A panel opened over another panel: dark enough that the one below does not show through.
inline constexpr Color kOverPanelColor{0.02f, 0.01f, 0.06f, 1.0f};
inline constexpr Color kButtonColor{0.16f, 0.12f, 0.34f, 1.0f};
inline constexpr Color kTextColor{0.92f, 0.95f, 1.0f, 1.0f};
inline constexpr Color kAccent{0.35f, 0.95f, 1.0f, 1.0f};
inline constexpr Color kGold{1.0f, 0.82f, 0.3f, 1.0f};
inline constexpr Color kDeathRed{1.0f, 0.3f, 0.4f, 1.0f};
inline constexpr Vector2 kButtonSize{560.0f, 150.0f};
inline constexpr float kRowStep = 185.0f;
inline constexpr float kFirstRowY = 200.0f;  // row 0 of a panel's buttons; later rows below it
inline constexpr Vector2 kIconButtonSize{200.0f, 200.0f};
inline constexpr Color kDim{0.75f, 0.8f, 1.0f, 0.7f};
inline constexpr Color kOffIcon{0.6f, 0.6f, 0.7f, 1.0f};

engine::SpriteRef Art(const char* key);
engine::RectTransform* Rect(GameObject* go);
// A child with a rectangle anchored at one point of the parent.
GameObject* Box(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 size,
                Vector2 position = {});
// A child stretched over the whole parent.
GameObject* Stretched(const std::string& name, GameObject* parent);
// A label centred in its box, one line that may overflow the box.
engine::Text* Label(const std::string& name, GameObject* parent, const std::string& text, float size,
                    Color color, Vector2 anchor, Vector2 box, Vector2 position = {});
// An image on `go` (a plain rectangle without art).
engine::Image* Picture(GameObject* go, const char* art, Color color);
// A full-screen panel that swallows the taps that reach it.
GameObject* Panel(const std::string& name, GameObject* parent, Color color = kPanelColor);
// A button with an icon and a caption in row `row` of its panel (0 the top row).
engine::Button* MakeButton(const std::string& name, GameObject* parent, const char* icon,
                           const std::string& caption, float row, Vector2 size = kButtonSize);
// A square button with a caption below it, at `position` from its parent's centre; a picture of
// `art` on it when given.
engine::Button* MakeIconButton(const std::string& name, GameObject* parent, Vector2 position, const char* art,
                               const std::string& caption, Vector2 size = kIconButtonSize);
// A switch: a square button with an "on" and an "off" picture over each other (its owner shows
// one of them) and a caption below it.
struct Switch {
    engine::Button* button;
    GameObject* on;
    GameObject* off;
};
Switch MakeSwitch(const std::string& name, GameObject* parent, Vector2 position, const char* onArt,
                  const char* offArt, const std::string& caption);
// A horizontal slider `width` long at `position` from its parent's centre: a track, a fill of
// `fill` colour up to the value and a round handle. Values from `min` to `max`.
engine::Slider* MakeSlider(const std::string& name, GameObject* parent, Vector2 position, float width,
                           float min, float max, Color fill);

// The button called `name` among `root` and its descendants (inactive ones too), or nullptr.
engine::Button* FindButton(GameObject* root, const std::string& name);
// Esc (the back key) for the panels under `root`: it presses the first of the named buttons that
// is shown and pressable, topmost panel's first.
void AddBackKey(GameObject* root, std::initializer_list<const char*> buttonNames);

}  // namespace vantorra::content::ui_parts
