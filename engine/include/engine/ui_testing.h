#pragma once
// Helpers for tests that drive the UI as a player would: by object name, through real pointer
// events and hit tests, so covers, disabled controls and groups behave as on screen. They act at
// once (no frame needs to run); the events carry the current unscaled time.

#include <string>
#include <string_view>

#include "engine/math.h"

namespace engine {
class GameObject;
}

namespace engine::ui_testing {

// The active object of that name, or nullptr.
GameObject* Find(std::string_view name);
// The centre of the object's rectangle in screen pixels (throws when there is no such object).
Vector2 CenterOf(std::string_view name);

// Presses and releases the primary pointer at the centre of the named object. True when the
// press reached a control on that object and clicked it.
bool Click(std::string_view name);
// The same at a screen point: true when some control was clicked.
bool ClickAt(Vector2 screen);
// Press, moves in `steps` steps, release.
void Drag(Vector2 from, Vector2 to, int steps = 8);
// Drags the named slider from its handle (or its centre) to the point of `value`.
void DragSlider(std::string_view name, float value);
// Clicks the named input field, types `text`, and ends the edit with Enter when `submit`.
void Type(std::string_view name, std::string_view text, bool submit = true);

// The text shown by the object: its Text, else the Text of its first descendant that has one
// (a button's label). Empty when there is none.
std::string Label(std::string_view name);

}  // namespace engine::ui_testing
