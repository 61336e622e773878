// BuildingCreator: pointer presses, picking placed objects, and panning and zooming the view (two
// fingers; on a desktop the mouse wheel and a middle- or right-button drag).
#include <cmath>

#include "editor/building_creator.h"
#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/tilemap.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace vantorra {

using engine::GameObject;
using engine::InputAction;
using engine::InputActionPhase;
using engine::InputInteraction;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr std::string_view kFinishLineTag = "FinishLine";
constexpr float kPickDistance = 50.0f;
constexpr float kPinchRate = -0.02f;

// A report that begins a press: the tap's start.
bool Begins(const InputAction::CallbackContext& c) {
    return c.phase == InputActionPhase::Started && c.interaction == InputInteraction::Tap;
}

// A report that ends a press: the slow tap's performed or canceled, or a performed tap.
bool Ends(const InputAction::CallbackContext& c) {
    if (c.interaction == InputInteraction::SlowTap) return c.phase != InputActionPhase::Started;
    return c.interaction == InputInteraction::Tap && c.phase == InputActionPhase::Performed;
}

// The layers the pick ray sees: all but the solid tile layers and the mode 6 line.
int PickMask() {
    return ~engine::LayerMask::GetMask({"ReflectiveStuff", "Platforms", "PlayerKillers", "Mode6Line"});
}

}  // namespace

// ---------------------------------------------------------------- pointer geometry

Vector2 BuildingCreator::PointerScreen() const {
    return playerInput.Gameplay.MousePosition.ReadValue<Vector2>();
}

Vector3 BuildingCreator::PointerWorld() const {
    const engine::Camera* camera = _camera.get();
    if (!camera) camera = engine::Camera::main();
    if (!camera) return {};
    const Vector2 screen = PointerScreen();
    // The point where the view ray meets the playfield's plane (z 0).
    const float depth = -camera->transform()->position().z;
    Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, depth});
    world.z = 0.0f;
    return world;
}

engine::Vector3Int BuildingCreator::PointerCell() const {
    const engine::Tilemap* grid = previewMap.get();
    return grid ? grid->WorldToCell(PointerWorld()) : engine::Vector3Int{};
}

Vector3 BuildingCreator::CellCorner(engine::Vector3Int cell) const {
    const engine::Tilemap* grid = previewMap.get();
    return grid ? grid->CellToWorld(cell)
                : Vector3{static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f};
}

// ---------------------------------------------------------------- presses

void BuildingCreator::OnLeftClick(const InputAction::CallbackContext& context) {
    // Everything one press changes until its release (a stroke, a line or rectangle, a drag of an
    // object or of a slider) is one step of the history.
    if (Begins(context) && !history_.InGroup()) history_.BeginGroup();
    HandleLeftClick(context);
    if (Ends(context) && history_.InGroup()) history_.EndGroup();
}

void BuildingCreator::HandleLeftClick(const InputAction::CallbackContext& context) {
    const engine::Vector3Int cell = PointerCell();
    const bool begins = Begins(context);
    if (begins) {
        // Whether this press lands on the user interface is known now, before the frame's step:
        // a press on a button must never draw or place.
        isPressingUI = engine::EventSystem::Current().IsPointerOverUI(0);
        if (isPressingUI) {
            ClearPreview();
            holdActive = false;
            shouldPress = false;
        }
    }

    if (hasSelectedTemplate) {
        if (Ends(context)) {
            if (shouldPress) BuildTemplate(CellCorner(cell));
            EndObjectDrag();
            holdActive = false;
        } else if (begins && !isPressingUI) {
            PickPlacedObject(PointerScreen());
        }
        return;
    }

    if (!selectedObj) ClearPreview();
    if (begins) {
        // A touch lands where the finger goes down: the pointer's cell follows it before drawing.
        if (selectedObj && cell != currentGridPosition) {
            lastGridPosition = currentGridPosition;
            currentGridPosition = cell;
            UpdatePreview();
        }
        holdActive = true;
        holdStartPosition = cell;
        rangePreviewed_ = false;
        if (isPressingUI) return;
        HandleDrawing();
    } else if (Ends(context)) {
        // Only a drag still held commits: one ended by the interface, a palette button, a
        // selection change or a second finger leaves nothing behind.
        const bool wasHeld = holdActive;
        holdActive = false;
        if (wasHeld) HandleDrawRelease();
    }
}

void BuildingCreator::PickPlacedObject(Vector2 screen) {
    const engine::Camera* camera = _camera.get();
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0.0f});
    const engine::RaycastHit2D hit =
        engine::Physics2D::GetRayIntersection(ray.origin, ray.direction, kPickDistance, PickMask());
    engine::Collider2D* collider = hit.collider.get();
    if (!collider) {
        shouldPress = true;
        holdActive = true;
        return;
    }
    shouldPress = false;
    holdActive = true;
    GameObject* hitObject = collider->gameObject();
    // The finish line follows the level size: it is neither erased nor dragged (nor is the object
    // selected before).
    if (hitObject->CompareTag(kFinishLineTag)) {
        holdActive = false;
        return;
    }
    // The placed object is the parent of the collider's object (a placed object's root, or a
    // portal exit's root); a collider on a root under the holder is its own placed object.
    engine::Transform* parent = hitObject->transform()->parent();
    GameObject* placed =
        parent && !(stuff && parent == stuff->transform()) ? parent->gameObject() : hitObject;
    if (delete_) {
        ErasePlacedObject(placed);
    } else {
        lastObjSelected = placed;
        BeginObjectDrag(placed);
    }
}

void BuildingCreator::OnDoubleClick(const InputAction::CallbackContext& context) {
    if (selectedObj || selectedTemplate) return;  // two-finger gestures need an empty selection
    holdActive = false;
    ClearPreview();
    if (context.phase == InputActionPhase::Started) {
        isMove = true;
        if (context.interaction == InputInteraction::Tap) touchStart = PointerWorld();
    } else if (Ends(context)) {
        isMove = false;
    }
}

void BuildingCreator::OnRightClick(const InputAction::CallbackContext&) { Deselect(); }

// ---------------------------------------------------------------- the view

void BuildingCreator::UpdateGestures() {
    engine::VirtualCamera* view = cvCam.get();
    if (!view) return;
    // Pan: the point first touched stays under the finger.
    const Vector3 under = PointerWorld();
    view->transform()->Translate(touchStart - under);
    // Pinch: spreading the fingers zooms in.
    const engine::GameplayActions& map = playerInput.Gameplay;
    const Vector2 p1 = map.FirstTouchPos.ReadValue<Vector2>(), p2 = map.SecondTouchPos.ReadValue<Vector2>();
    const Vector2 d1 = map.deltaFirstTouchPos.ReadValue<Vector2>(),
                  d2 = map.deltaSecondTouchPos.ReadValue<Vector2>();
    const float current = Vector2::Distance(p1, p2);
    const float previous = Vector2::Distance(p1 - d1, p2 - d2);
    view->orthographicSize = engine::mathf::Clamp(view->orthographicSize + (current - previous) * kPinchRate,
                                                  editor_rules::kMinZoom, editor_rules::kMaxZoom);
}

void BuildingCreator::UpdateDesktopView() {
    engine::VirtualCamera* view = cvCam.get();
    if (!view) return;
    engine::InputSystem& input = engine::InputSystem::Current();
    engine::EventSystem& ui = engine::EventSystem::Current();
    const Vector2 screen = PointerScreen();

    // The wheel zooms the view, unless it turns over the user interface.
    const float notches = input.MouseWheelDelta().y;
    if (notches != 0.0f && !ui.RaycastAt(screen)) Zoom(notches * wheelZoomStep);

    // A middle- or right-button drag that starts over the playfield pans it like two fingers.
    const bool held = input.IsMouseMiddleDown() || playerInput.Gameplay.MouseRightClick.IsPressed();
    if (!held) {
        mousePanning_ = false;
        return;
    }
    if (!mousePanning_) {
        if (ui.RaycastAt(screen)) return;
        mousePanning_ = true;
        mousePanStart_ = PointerWorld();
        return;
    }
    view->transform()->Translate(mousePanStart_ - PointerWorld());
}

}  // namespace vantorra
