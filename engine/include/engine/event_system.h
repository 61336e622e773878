#pragma once
// The UI's pointer and keyboard handling.
//
// The EventSystem takes every pointer event before the game's input actions (it registers with
// the InputSystem, engine/input.h). A press is hit-tested against the graphics with raycastTarget
// in reverse drawing order (canvases of higher sortingOrder first, later siblings before earlier
// ones, children before their parent); objects under a CanvasGroup that does not block raycasts
// and parts outside a mask are skipped. The topmost graphic hit decides:
//   - a control on it or on an ancestor takes the press (Handled: the actions still see it);
//     a non-interactable control takes it and does nothing;
//   - a graphic with no control above it (a panel, a fade cover) swallows it (Swallowed: the
//     actions do not see it);
//   - nothing hit: NotHandled.
// A click is delivered on release over the same control, unless a drag began. Sliders and
// scroll bars follow the pointer at once; scroll views start dragging after a few pixels.
// While an InputField has focus, typed text and Backspace / Enter go to it; a press elsewhere or
// Enter ends the edit.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/world.h"

namespace engine {

class Graphic;
class InputField;

class EventSystem final : public EngineSystem {
   public:
    EventSystem();
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The running World's event system (created with the first canvas, or here).
    static EventSystem& Current() { return World::Current().System<EventSystem>(); }

    // Handles one pointer event now (the InputSystem calls this; tests may call it directly).
    PointerEventResult HandlePointer(const PointerEvent& event);

    // True while the pointer (a finger that is down, or the mouse) is over a graphic that
    // takes raycasts.
    bool IsPointerOverUI(int pointerId = 0);
    bool IsPointerOverGameObject(int pointerId = 0) { return IsPointerOverUI(pointerId); }

    // The topmost raycast target at a screen point, or nullptr.
    Graphic* RaycastAt(Vector2 screen);

    // Keyboard input for the focused InputField (from SDL_TEXTINPUT / SDL_KEYDOWN).
    enum class Key { Backspace, Enter, Escape };
    void HandleTextInput(const std::string& utf8);
    void HandleKey(Key key);
    InputField* focusedField() const;
    // Called with true / false when text input should start / stop (the window starts SDL text
    // input; unset in tests).
    std::function<void(bool)> textInputHook;

    // The object whose control last received a click, and the number of clicks so far (tests).
    GameObject* lastClicked() const { return lastClicked_.get(); }
    unsigned long long clickCount() const { return clickCount_; }

    // Pixels a press must move before a scroll view starts dragging.
    float dragThreshold = 10.0f;

    void EndFrame() override;

   private:
    friend class InputField;
    struct PointerState {
        bool down = false;
        Vector2 position;
        Vector2 pressPosition;
        PointerEventResult pressResult = PointerEventResult::NotHandled;
        Ref<Component> pressTarget;  // the Selectable that took the press
        Ref<Component> dragTarget;   // Slider, Scrollbar or ScrollRect
        bool dragging = false;
        bool eligibleForClick = false;
        Vector2 grabOffset;       // scroll bar: pointer offset from the handle's start
        bool sliderDown = false;  // the drag target is a slider that was told of the press
    };
    void Press(PointerState& state, const PointerEvent& event);
    void Drag(PointerState& state, const PointerEvent& event, bool begin);
    void Release(PointerState& state, const PointerEvent& event);
    void Focus(InputField* field);

    std::map<int, PointerState> pointers_;
    Ref<InputField> focused_;
    Ref<GameObject> lastClicked_;
    unsigned long long clickCount_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
