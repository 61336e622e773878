#pragma once
// The base of every behaviour attached to a scene object.
//
// Lifecycle, called by the World on the main thread, in creation order of the components:
// - Awake: once, when the component first exists on an object active in the hierarchy (for scene
//   builders and Instantiate: after the whole batch of objects exists and its refs are set).
// - OnEnable / OnDisable: each time the component becomes active-and-enabled / stops being so
//   (activation of the object or a parent, `enabled`, destruction).
// - Start: once, before the first Update or FixedUpdate of the component.
// - FixedUpdate: every fixed physics step (Time::fixedDeltaTime of scaled time), before the physics
//   world steps; contact callbacks follow the step.
// - Update, then routines, then LateUpdate: once per frame.
// - OnDestroy: when the component or its object is destroyed at the end of a frame.
// Only components that are enabled on an object active in the hierarchy receive these calls.
// An exception leaving any callback is caught, logged with the place, and the frame goes on.
//
// Components are copyable: `Instantiate` copies a template's components with their copy
// constructors. Keep references to other objects in `Ref<>` fields, never raw pointers.

#include <memory>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

class Component : public Object {
   public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // Shorthands for gameObject()->... .
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    // Behaviour enable switch. Changing it calls OnEnable / OnDisable when the object is active.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Starts a routine owned by this component. It runs at once up to its first wait and then
    // resumes inside the frame loop. It ends when the component is destroyed or its object is
    // deactivated; an ended routine never resumes.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, delivered after the physics step (the Collision2D is transient: do not store it).
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerStay2D(Collider2D*) {}
    virtual void OnTriggerExit2D(Collider2D*) {}

    // A copy of this component for a clone of its object (see ENGINE_COMPONENT).
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;

   private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable was the last of OnEnable / OnDisable called
    bool pendingDestroy_ = false;
};

}  // namespace engine

// Put inside a component class body (it opens a `public:` section): the copy used by Instantiate
// and the type name used in log lines.
#define ENGINE_COMPONENT(Type)                                                                            \
   public:                                                                                                \
    std::unique_ptr<::engine::Component> Clone() const override { return std::make_unique<Type>(*this); } \
    const char* TypeName() const override { return #Type; }
