#pragma once
// A single-instance component base: `class X : public Singleton<X> { ENGINE_COMPONENT(X) ... };`.
//
// - GetInstance(): none once the program is quitting. Otherwise the registered live instance;
//   when there is none, an existing X of the loaded scenes is registered; when there is none
//   either, a new scene object named after the type gets an X, which is registered.
// - At start-up an X registers itself when none is registered; when another live one is, it
//   destroys its own scene object and stops (a subclass overriding Start calls Singleton::Start
//   first and returns when it answers false; one overriding OnDestroy calls Singleton::OnDestroy).
//   Then, with DontDestroy, the registered instance's object survives scene changes.
// Each X has its own copy of the shared fields. The registration belongs to the running World, so
// an instance of an earlier World (a finished test) is never handed out.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace vantorra {

template <class T>
class Singleton : public engine::Component {
   public:
    // When true, the registered instance's scene object survives scene changes.
    static inline bool DontDestroy = false;
    // Set when the program quits; from then on no instance is handed out.
    static inline bool m_applicationIsQuitting = false;

    static T* GetInstance() {
        if (engine::Application::quitRequested) m_applicationIsQuitting = true;
        if (m_applicationIsQuitting) return nullptr;
        if (T* live = Registered()) return live;
        engine::World& world = engine::World::Current();
        T* found = world.FindObjectOfType<T>();
        if (!found) {
            engine::GameObject* go = world.CreateGameObject("");
            found = go->AddComponent<T>();
            go->name = found->TypeName();
        }
        Register(found);
        return found;
    }

    // The program is quitting (the application's quit hook calls this).
    static void OnApplicationQuit() { m_applicationIsQuitting = true; }

    // Registers or removes this instance; false when it destroyed itself as a duplicate.
    bool RegisterInstance() {
        T* self = static_cast<T*>(this);
        T* live = Registered();
        if (!live) {
            Register(self);
        } else if (live != self) {
            engine::Destroy(gameObject());
            return false;
        }
        if (DontDestroy) engine::World::Current().DontDestroyOnLoad(transform()->root()->gameObject());
        return true;
    }

    void Start() override { RegisterInstance(); }

    void OnDestroy() override {
        if (Registered() == static_cast<T*>(this)) registeredId_ = {};
    }

   private:
    static T* Registered() {
        engine::World* world = engine::World::CurrentOrNull();
        if (!world || world != registeredWorld_ || !registeredId_.valid()) return nullptr;
        return dynamic_cast<T*>(world->Lookup(registeredId_));
    }
    static void Register(T* instance) {
        registeredId_ = instance->GetInstanceId();
        registeredWorld_ = &engine::World::Current();
    }
    static inline engine::ObjectId registeredId_{};
    static inline const engine::World* registeredWorld_ = nullptr;
};

}  // namespace vantorra
