#pragma once
// The settings of the placed trigger objects. Each sits on the first child of an object template
// (the child that carries the trigger collider); the editor edits them, the level file stores
// them (levels/level_data.h, object columns) and the level run reads them on contact. They are
// data (a clone of a template carries their values); only the portal does something per frame: it
// removes itself when its exit is gone.

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace vantorra {

// Changes the background colour and the bloom tint toward two targets.
class ColorChanger : public engine::Component {
    ENGINE_COMPONENT(ColorChanger)
   public:
    ColorChanger() = default;
    ColorChanger(const ColorChanger&) = default;
    ~ColorChanger() override;

    engine::Color colorForBackground = engine::Color::black();  // target background colour
    engine::Color colorForTint = engine::Color::white();        // target bloom tint
    float time = 0.0f;                                          // lerp rate handed to the run controller
    bool changeColor = false;                                   // the background colour is changed
    bool changeTint = false;                                    // the bloom tint is changed
};

// Changes the camera's lens size, or returns it to the default zoom.
class Zoomer : public engine::Component {
    ENGINE_COMPONENT(Zoomer)
   public:
    Zoomer() = default;
    Zoomer(const Zoomer&) = default;
    ~Zoomer() override;

    float ZoomMagnitude = 0.0f;  // target lens size
    float zoomLerpTime = 0.0f;   // lerp rate
    bool backToDefault = false;  // return to the default zoom instead
};

// Turns the view about its axis.
class Rotator : public engine::Component {
    ENGINE_COMPONENT(Rotator)
   public:
    Rotator() = default;
    Rotator(const Rotator&) = default;
    ~Rotator() override;

    float RotateMagnitude = 0.0f;  // target rotation about the view axis, degrees
    float rotateLerpTime = 0.0f;   // lerp rate
};

// Switches the player's control mode and sideways direction.
class SwitcherLights : public engine::Component {
    ENGINE_COMPONENT(SwitcherLights)
   public:
    SwitcherLights() = default;
    SwitcherLights(const SwitcherLights&) = default;
    ~SwitcherLights() override;

    // Kept for the templates that set them; no operation reads them.
    engine::Ref<engine::GameObject> gameManager;
    engine::Ref<engine::GameObject> mainGameManager;
    engine::Ref<engine::GameObject> Light;
    int32_t WhichModeToSwitchTo = 1;  // control mode the player takes (1..6)
    bool switchLeft = false;          // direction the player takes
    bool realGame = false;            // no operation reads it
};

// One end of a portal pair: the player enters at the start and comes out at the end portal's x
// when it reaches the end portal's y.
class Portal : public engine::Component {
    ENGINE_COMPONENT(Portal)
   public:
    Portal() = default;
    Portal(const Portal&) = default;
    ~Portal() override;

    engine::Ref<engine::GameObject> startPortal;
    engine::Ref<engine::GameObject> endPortal;

    // Every frame, in any scene: a portal whose exit is gone (the editor removed it) destroys its
    // parent, the placed object that holds the pair. A portal with no parent, or one straight
    // under the object holder "StuffHolder", destroys only its own object: the holder stays.
    void Update() override;
};

}  // namespace vantorra
