#pragma once
// The running game: registry of objects, the active scene, the frame loop and engine systems.
// One World is current at a time (the game's, or a test's); static helpers such as
// GameObject::Find, Destroy and Instantiate act on it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace engine {

// A part of the engine that takes part in the frame (input, physics, audio, rendering).
// Systems are created on first use with World::System<T>() and called in creation order.
class EngineSystem {
   public:
    virtual ~EngineSystem() = default;
    // Start of a frame, before any component runs (input events are dispatched here).
    virtual void BeginFrame() {}
    // One fixed step of `dt` scaled seconds, after every FixedUpdate (the physics step).
    virtual void FixedStep(float /*dt*/) {}
    // After the fixed step: deliver what the step produced (contact callbacks).
    virtual void AfterFixedStep() {}
    // After LateUpdate, destruction and scene change.
    virtual void EndFrame() {}
    // Draw the frame.
    virtual void Render() {}
    // Called before the objects of a scene are destroyed by a scene change.
    virtual void OnSceneUnload() {}
};

// Scene builders by name. Builders create the scene's objects; their Awake / OnEnable run after
// the builder returns, so a builder may set refs between objects first.
class SceneManager {
   public:
    using Builder = std::function<void()>;
    static void Register(const std::string& name, Builder builder);
    static bool Exists(const std::string& name);
    static std::vector<std::string> Names();
    // Takes effect at the end of the current frame: every object not marked DontDestroyOnLoad
    // is destroyed, then the scene's builder runs.
    static void LoadScene(const std::string& name);
    static const std::string& GetActiveSceneName();
};

struct WorldOptions {
    bool headless = true;  // no window, null renderer, null audio
};

class World {
   public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The running World. Calling it when none exists is a programming error (throws).
    static World& Current();
    static World* CurrentOrNull();
    const WorldOptions& options() const { return options_; }

    // ---- objects
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // A template root: never runs, draws or collides. Clone it with Instantiate.
    GameObject* CreateTemplate(std::string name);
    // Deep copy of `original` and its children, named `original.name + "(Clone)"`; refs that
    // pointed inside the copied subtree point at the copies. Awake / OnEnable run before it
    // returns (when the copy is active).
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject* original, Vector3 position, float degreesZ,
                            Transform* parent = nullptr);
    // Destroys an object (with its children) or a component at the end of the frame, or once
    // `delaySeconds` of scaled time have passed.
    void Destroy(Object* target, float delaySeconds = 0.0f);
    void DontDestroyOnLoad(GameObject* root);

    // Live objects and components in creation order (templates included; filter as needed).
    const std::vector<GameObject*>& objects() const { return objects_; }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c))
                if (!c->pendingDestroy_ && !c->gameObject()->IsTemplate() &&
                    (includeInactive || c->gameObject()->activeInHierarchy()))
                    return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c))
                if (!c->pendingDestroy_ && !c->gameObject()->IsTemplate() &&
                    (includeInactive || c->gameObject()->activeInHierarchy()))
                    out.push_back(t);
        return out;
    }
    Object* Lookup(ObjectId id) const;

    // Creation of many objects whose Awake must wait until all exist (scene builders, tests
    // that wire refs first): Awake / OnEnable are deferred to EndBatch.
    void BeginBatch();
    void EndBatch();

    // ---- scenes
    // Destroys the current scene's objects and builds `name` now (used at start-up and by tests;
    // game code calls SceneManager::LoadScene).
    void LoadSceneNow(const std::string& name);
    const std::string& activeScene() const { return activeScene_; }

    // ---- frame loop
    // Runs one frame of `unscaledDt` seconds: BeginFrame (input), pending Start calls, fixed
    // steps while the scaled-time accumulator allows, Update, routines, LateUpdate, deferred
    // destruction and scene change, EndFrame, Render.
    void Step(double unscaledDt);
    // Runs `frames` frames of `dt` seconds each.
    void StepFrames(int frames, double dt = 1.0 / 60.0);
    // Runs frames of `dt` until `seconds` of unscaled time have passed.
    void StepSeconds(double seconds, double dt = 1.0 / 60.0);

    // ---- systems
    template <class T>
    T& System() {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        if (it != systemIndex_.end()) return static_cast<T&>(*systems_[it->second]);
        systems_.push_back(std::make_unique<T>());
        systemIndex_[std::type_index(typeid(T))] = systems_.size() - 1;
        return static_cast<T&>(*systems_.back());
    }
    template <class T>
    T* FindSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(systems_[it->second].get());
    }
    // Installs a system built elsewhere (e.g. a renderer chosen at start-up) under type T.
    template <class T>
    T& InstallSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        auto key = std::type_index(typeid(T));
        if (auto it = systemIndex_.find(key); it != systemIndex_.end()) {
            systems_[it->second] = std::move(system);
        } else {
            systems_.push_back(std::move(system));
            systemIndex_[key] = systems_.size() - 1;
        }
        return ref;
    }

    // Hooks run at every scene change and at shutdown (stored preferences flush here).
    void AddSceneChangeHook(std::function<void()> hook) { sceneChangeHooks_.push_back(std::move(hook)); }

    // ---- error boundary
    // Runs `fn`; an exception is logged as "<what> failed in <place>: <message>" and swallowed.
    static void Guard(const std::string& place, const std::function<void()>& fn);

    // ---- routines (see Component::StartCoroutine)
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component* owner);
    size_t RoutineCount() const { return routines_.size(); }

   private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    friend class SceneManager;
    friend Component* detail::CurrentRoutineOwner();

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    struct RoutineEntry {
        unsigned long long id;
        ObjectId owner;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct TimedDestroy {
        double at;
        ObjectId target;
    };

    friend ObjectId detail::RemapObjectId(ObjectId id);
    ObjectId ReserveSlot();
    void Fill(ObjectId id, Object* object);
    void Register(Object* object);
    void Unregister(Object* object);
    void ReleaseSlot(ObjectId id);
    GameObject* NewObject(std::string name, Transform* parent, bool withTransform);
    void AttachComponent(GameObject* go, std::unique_ptr<Component> component);
    void WakeComponent(Component* c);
    void RunEnable(Component* c);
    void RunDisable(Component* c);
    // Calls Awake/OnEnable (activating) or OnDisable (deactivating) on the subtree after an
    // activation change of `go`.
    void PropagateActivation(GameObject* go, bool nowActive);
    void RunStarts();
    void ResumeRoutines();
    void ResumeRoutine(RoutineEntry& entry);
    // Destroys the frames of stopped routines (none while a routine runs).
    void EndStoppedRoutines();
    void FlushDestroyed();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void DoLoadScene(const std::string& name);
    template <class F>
    void ForEachRunnable(const char* what, F&& fn);
    static bool Runnable(const Component* c);
    static void LogException(const Component* c, const char* what, const char* message);
    std::unique_ptr<RoutineEntry>& FindRoutine(unsigned long long id);

    WorldOptions options_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> objects_;                               // creation order
    std::vector<Component*> components_;                             // creation order
    std::vector<std::unique_ptr<GameObject>> ownedBySlot_;           // owner of each object, by slot index
    const std::unordered_map<uint64_t, ObjectId>* remap_ = nullptr;  // while Instantiate copies
    std::vector<ObjectId> pendingDestroy_;
    std::vector<TimedDestroy> timedDestroy_;
    std::vector<Component*> batchAwake_;
    int batchDepth_ = 0;
    unsigned long long creationCounter_ = 0;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    unsigned long long nextRoutineId_ = 1;
    Component* currentRoutineOwner_ = nullptr;
    double fixedAccumulator_ = 0.0;
    std::string activeScene_;
    std::optional<std::string> pendingScene_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, size_t> systemIndex_;
    std::vector<std::function<void()>> sceneChangeHooks_;
    World* previous_ = nullptr;
};

// Unity-style shorthands on the running World.
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr) {
    return World::Current().Instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject* original, Vector3 position, float degreesZ,
                               Transform* parent = nullptr) {
    return World::Current().Instantiate(original, position, degreesZ, parent);
}
inline void Destroy(Object* target, float delaySeconds = 0.0f) {
    World::Current().Destroy(target, delaySeconds);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().FindObjectOfType<T>(includeInactive);
}

}  // namespace engine
