// The editor's look: dark glass cards, neon captions and square tool buttons, built by a few
// helpers so every part of the editor's canvas shares one style. Internal to content/.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/font.h"
#include "engine/math.h"

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class RectTransform;
class Slider;
class Text;
}  // namespace engine

namespace vantorra::content::editor_ui {

// Colours of the editor.
inline constexpr engine::Color kCard{0.03f, 0.02f, 0.09f, 0.9f};
inline constexpr engine::Color kBar{0.02f, 0.01f, 0.06f, 0.94f};
inline constexpr engine::Color kButton{0.14f, 0.11f, 0.3f, 1.0f};
inline constexpr engine::Color kButtonHot{0.22f, 0.16f, 0.46f, 1.0f};
inline constexpr engine::Color kText{0.92f, 0.95f, 1.0f, 1.0f};
inline constexpr engine::Color kDim{0.65f, 0.7f, 0.85f, 1.0f};
inline constexpr engine::Color kAccent{0.35f, 0.95f, 1.0f, 1.0f};
inline constexpr engine::Color kWarn{1.0f, 0.4f, 0.45f, 1.0f};
inline constexpr engine::Color kGold{1.0f, 0.82f, 0.3f, 1.0f};

// Where a rectangle sits in its parent: an anchor point (fractions of the parent), the pivot of
// the rectangle at that point, its size and its offset, in canvas units.
struct Place {
    engine::Vector2 anchor{0.5f, 0.5f};
    engine::Vector2 size{100.0f, 100.0f};
    engine::Vector2 offset{0.0f, 0.0f};
    engine::Vector2 pivot{0.5f, 0.5f};
};

// A child with a rectangle placed as said.
engine::GameObject* Node(const std::string& name, engine::GameObject* parent, const Place& place);
// A child covering the whole parent, less `inset` on every side.
engine::GameObject* Cover(const std::string& name, engine::GameObject* parent, float inset = 0.0f);
// A child spanning the parent's width at the top (edge 1) or bottom (edge 0), `height` high.
engine::GameObject* Band(const std::string& name, engine::GameObject* parent, float edge, float height);

engine::RectTransform* RectOf(engine::GameObject* go);

// A picture on `go` (no art: a plain rectangle); cards and buttons are nine-sliced.
engine::Image* Paint(engine::GameObject* go, const char* art, engine::Color color, bool sliced = false);
// A card: a rounded glass panel that takes the presses reaching it.
engine::GameObject* Card(const std::string& name, engine::GameObject* parent, const Place& place);

// A line of text, centred in its box unless said.
engine::Text* Caption(const std::string& name, engine::GameObject* parent, const std::string& text,
                      float size, engine::Color color, const Place& place,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// A button: a face, an optional icon above an optional caption (or beside it, for wide buttons).
struct ButtonLook {
    ButtonLook(const char* icon_ = nullptr, std::string caption_ = {}, float captionSize_ = 34.0f,
               engine::Color face_ = kButton)
        : icon(icon_), caption(std::move(caption_)), captionSize(captionSize_), face(face_) {}
    const char* icon;
    std::string caption;
    float captionSize;
    engine::Color face;
    engine::Color ink = kText;
};
engine::Button* MakeButton(const std::string& name, engine::GameObject* parent, const Place& place,
                           const ButtonLook& look);
// The caption of a button made by MakeButton (its label object is name + "Label").
engine::Text* LabelOf(engine::Button* button);

// A horizontal slider from `min` to `max` with a fill in `color` and a round knob.
engine::Slider* MakeSlider(const std::string& name, engine::GameObject* parent, const Place& place, float min,
                           float max, engine::Color color);
// A one-line text field with a placeholder.
engine::InputField* MakeField(const std::string& name, engine::GameObject* parent, const Place& place,
                              const std::string& placeholder);

// A full-screen dim layer that takes every press, with a card in its middle (returned in `card`).
engine::GameObject* Modal(const std::string& name, engine::GameObject* parent, engine::Vector2 cardSize,
                          engine::GameObject*& card, float dim = 0.6f);

// Moves the object after its siblings, so it draws over them and takes presses first.
void ToFront(engine::GameObject* go);

// Shows the object if hidden, hides it if shown (a button action that keeps the selection).
std::function<void()> ToggleOf(engine::GameObject* go);

// Runs `refresh` late in every frame while `host` is active (after the editor's own step): the
// live readouts and highlights of the panels.
void EveryFrame(engine::GameObject* host, std::function<void()> refresh);

// A music time as minutes, seconds and tenths ("1:05.3"); negative times count as 0.
std::string ClockText(float seconds);

// A check box row: the caption, a box and the check mark `icon` (returned; the caller shows it
// while the setting is on); the whole row is the button.
engine::Button* CheckRow(const std::string& name, engine::GameObject* parent, const std::string& caption,
                         const Place& place, engine::GameObject*& icon);

}  // namespace vantorra::content::editor_ui
