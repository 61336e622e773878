#pragma once
// One control mode of the player behind one small interface. The player controller keeps every
// mode's state in its own fields (the scene, the contacts and the run controller read and set
// them), so a behaviour holds no state: it acts on the controller it is handed. The controller
// asks `BehaviourOf` for the behaviour of its current mode and calls it from its physics step,
// its frame, its input callback and its fitting to the mode; a change to one mode touches one
// file.

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "play/player_controller.h"
#include "run_helpers.h"

namespace vantorra {

// What the player wears in a mode: WhatToSetActive fits the rigid body, the colliders, the tails,
// the sideways speed and the boosters to it.
struct ModeLook {
    enum class Collider { Circle, Box, Edge };
    // The rigid body is frozen (the player moves by frame, chasing its lead) instead of moving
    // freely with its rotation frozen.
    bool frozenBody = false;
    // The body keeps its gravity scale (the mode sets it every step) instead of getting 0.
    bool keepsGravity = false;
    Collider collider = Collider::Circle;  // the one collider that is on
    // The mode's tail: 1 to 5 for tailMode1, tailMode2, TailMode3, tailMode4, tailMode5; 0 for
    // none. Every other tail is hidden.
    int tail = 0;
    // The sling tail (tailMode5) is left as it is instead of hidden.
    bool keepsSlingTail = false;
    // `moveHoriSpeed` is kept instead of set to 0.
    bool keepsSideSpeed = false;
    // `mode4Boosters` is kept instead of cleared.
    bool keepsBoosters = false;
};

class ControlModeBehaviour {
   public:
    ControlModeBehaviour() = default;
    ControlModeBehaviour(const ControlModeBehaviour&) = delete;
    ControlModeBehaviour& operator=(const ControlModeBehaviour&) = delete;
    virtual ~ControlModeBehaviour() = default;

    // The mode step of every physics step, after the rays and the velocity; it runs only while
    // the run is neither paused nor finished and no teleport is in progress.
    virtual void Step(PlayerController& pc) const = 0;
    // A tap (after the practice checkpoint count and the time unfreeze), while the run is not
    // paused.
    virtual void Tap(PlayerController& pc) const = 0;
    // The release of a press, while the run is not paused.
    virtual void Release(PlayerController&) const {}
    // What the player wears in this mode (its visual and its body).
    virtual ModeLook Look() const = 0;
    // The last part of every frame: the mode's motion by frame time `dt`. Only mode 1 moves here.
    virtual void Frame(PlayerController&, float /*dt*/) const {}
    // `reflect` is set (a reflective object was touched): true when the mode acted on it now,
    // false to keep it for the next mode that can reverse.
    virtual bool Reflect(PlayerController&) const { return false; }

   protected:
    // The controller's own helpers, for the modes.
    static engine::RaycastHit2D Ray(PlayerController& pc, engine::Vector2 origin, engine::Vector2 direction,
                                    float length, int mask) {
        return pc.Ray(origin, direction, length, mask);
    }
    static void DeathAtObstacle(PlayerController& pc, const engine::RaycastHit2D& hit, bool delayed) {
        pc.DeathAtObstacle(hit, delayed);
    }
    static void SpawnTimedEffect(PlayerController& pc, const engine::Ref<engine::GameObject>& effect,
                                 engine::Vector3 at) {
        pc.SpawnTimedEffect(effect, at);
    }
    static bool RunPaused(const PlayerController& pc) { return pc.RunPaused(); }
    static bool RunFinished(const PlayerController& pc) { return pc.RunFinished(); }
    // The run controller's screen pulse, and its camera shake with the given values.
    static void PulseScreen(const PlayerController& pc);
    static void PulseAndShake(const PlayerController& pc, float intensity, float time);
    // Small scene helpers shared by the mode files.
    static void SetLocalScale(engine::GameObject* object, engine::Vector3 scale) {
        if (object) object->transform()->SetLocalScale(scale);
    }
    static engine::ParticleSystem* Particles(const engine::Ref<engine::GameObject>& object) {
        engine::GameObject* go = object.get();
        return go ? go->GetComponent<engine::ParticleSystem>() : nullptr;
    }
    // Entry `index` of the player's mode graphics, or none.
    static engine::GameObject* Graphic(const PlayerController& pc, size_t index) {
        return index < pc.graphics.size() ? pc.graphics[index].get() : nullptr;
    }
};

// The behaviour of the mode `pc.controlMode` holds, or none for a value that is no mode.
const ControlModeBehaviour* BehaviourOf(const PlayerController& pc);

// The six modes, one file each.
const ControlModeBehaviour& FollowFingerMode();
const ControlModeBehaviour& ZigzagMode();
const ControlModeBehaviour& DashMode();
const ControlModeBehaviour& SideGravityMode();
const ControlModeBehaviour& SlingMode();
const ControlModeBehaviour& LineHopMode();

}  // namespace vantorra
