#include "engine/world.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "engine/log.h"

namespace engine {
namespace {

World* g_current = nullptr;

struct SceneRegistry {
    std::map<std::string, SceneManager::Builder> builders;
};
SceneRegistry& Scenes() {
    static SceneRegistry registry;
    return registry;
}

// Index loop: a system may be created (World::System) while the others run; it joins at once.
template <class F>
void ForEachSystem(std::vector<std::unique_ptr<EngineSystem>>& systems, F&& fn) {
    for (size_t i = 0; i < systems.size(); ++i) fn(*systems[i]);
}

void CollectSubtree(const GameObject* go, std::vector<const GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectSubtree(child->gameObject(), out);
}

std::vector<Component*> ComponentsOf(const std::vector<const GameObject*>& objects) {
    std::vector<Component*> out;
    for (const GameObject* g : objects)
        for (const auto& c : g->components()) out.push_back(c.get());
    return out;
}

}  // namespace

// ---------------------------------------------------------------- detail

Object* detail::LookupObject(ObjectId id) {
    if (!id.valid() || !g_current) return nullptr;
    return g_current->Lookup(id);
}

ObjectId detail::RemapObjectId(ObjectId id) {
    if (!g_current || !g_current->remap_ || !id.valid()) return id;
    auto it = g_current->remap_->find(id.key());
    return it == g_current->remap_->end() ? id : it->second;
}

Component* detail::CurrentRoutineOwner() { return g_current ? g_current->currentRoutineOwner_ : nullptr; }

RoutineHandle detail::StartRoutineFor(Component* owner, Routine routine) {
    if (!g_current || !owner) return {};
    return g_current->StartRoutine(owner, std::move(routine));
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {RoutineWait::Kind::ScaledTime, Time::time + seconds, 0, {}};
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {RoutineWait::Kind::RealTime, Time::unscaledTime + seconds, 0, {}};
}
void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {RoutineWait::Kind::Frame, 0.0, Time::frameCount, {}};
}

// ---------------------------------------------------------------- scenes

void SceneManager::Register(const std::string& name, Builder builder) {
    Scenes().builders[name] = std::move(builder);
}
bool SceneManager::Exists(const std::string& name) { return Scenes().builders.count(name) > 0; }
std::vector<std::string> SceneManager::Names() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : Scenes().builders) names.push_back(name);
    return names;
}
void SceneManager::LoadScene(const std::string& name) { World::Current().pendingScene_ = name; }
const std::string& SceneManager::GetActiveSceneName() { return World::Current().activeScene(); }

// ---------------------------------------------------------------- Component

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || !gameObject_->world_ || !gameObject_->activeInHierarchy()) return;
    World& world = *gameObject_->world_;
    if (value) {
        if (world.batchDepth_ > 0 && !awoken_)
            world.batchAwake_.push_back(this);
        else
            world.WakeComponent(this);
    } else {
        world.RunDisable(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject_ || !gameObject_->world_) return {};
    return gameObject_->world_->StartRoutine(this, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->StopRoutine(handle);
}
void Component::StopAllCoroutines() {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->StopRoutinesOf(this);
}

// ---------------------------------------------------------------- GameObject

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateGameObject(std::move(name), parent);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject* go = t->gameObject();
        if (!go->activeSelf_ || go->isTemplateRoot_) return false;
    }
    return true;
}

bool GameObject::IsTemplate() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (t->gameObject()->isTemplateRoot_) return true;
    return false;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    if (was != now && world_) world_->PropagateActivation(this, now);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    if (!world_) throw std::logic_error("AddComponent on an object outside a World");
    world_->AttachComponent(this, std::move(component));
}

GameObject* GameObject::Find(std::string_view name) {
    for (GameObject* go : World::Current().objects())
        if (go->name == name && !go->pendingDestroy_ && go->activeInHierarchy()) return go;
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : World::Current().objects())
        if (go->tag == tag && !go->pendingDestroy_ && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : World::Current().objects())
        if (go->tag == tag && !go->pendingDestroy_ && go->activeInHierarchy()) out.push_back(go);
    return out;
}

// ---------------------------------------------------------------- World: registry

World::World(WorldOptions options) : options_(options), previous_(g_current) {
    g_current = this;
    Time::Reset();
    Application::quitRequested = false;
}

World::~World() {
    for (auto& hook : sceneChangeHooks_) Guard("shutdown hook", hook);
    // Destroy every object with its callbacks while systems still exist.
    for (GameObject* go : objects_)
        if (!go->transform_->parent()) Destroy(go);
    FlushDestroyed();
    for (auto& entry : routines_)
        if (entry->handle) entry->handle.destroy();
    routines_.clear();
    systems_.clear();
    g_current = previous_;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no World is running");
    return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

ObjectId World::ReserveSlot() {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
        ownedBySlot_.emplace_back();
    }
    slots_[index].object = nullptr;
    return {index, slots_[index].generation};
}

void World::Fill(ObjectId id, Object* object) {
    slots_[id.index].object = object;
    object->id_ = id;
}

void World::Register(Object* object) { Fill(ReserveSlot(), object); }

void World::Unregister(Object* object) { ReleaseSlot(object->id_); }

void World::ReleaseSlot(ObjectId id) {
    if (!id.valid() || id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
    Slot& slot = slots_[id.index];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(id.index);
}

Object* World::Lookup(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

// ---------------------------------------------------------------- World: objects

GameObject* World::NewObject(std::string name, Transform* parent, bool withTransform) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->world_ = this;
    go->name = std::move(name);
    go->creationOrder_ = ++creationCounter_;
    Register(go);
    ownedBySlot_[go->GetInstanceId().index] = std::move(owned);
    objects_.push_back(go);
    if (withTransform) {
        auto transform = std::make_unique<Transform>();
        go->transform_ = transform.get();
        AttachComponent(go, std::move(transform));
        if (parent) go->transform_->SetParent(parent, false);
    }
    return go;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

GameObject* World::CreateTemplate(std::string name) {
    GameObject* go = NewObject(std::move(name), nullptr, false);
    go->isTemplateRoot_ = true;
    auto transform = std::make_unique<Transform>();
    go->transform_ = transform.get();
    AttachComponent(go, std::move(transform));
    return go;
}

void World::AttachComponent(GameObject* go, std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = go;
    Register(c);
    go->components_.push_back(std::move(component));
    components_.push_back(c);
    if (go->activeInHierarchy()) {
        if (batchDepth_ > 0)
            batchAwake_.push_back(c);
        else
            WakeComponent(c);
    }
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Waking may create objects (and thus more batch entries only while nested); take the list.
    std::vector<Component*> toWake;
    toWake.swap(batchAwake_);
    std::vector<ObjectId> ids;
    ids.reserve(toWake.size());
    for (Component* c : toWake) ids.push_back(c->GetInstanceId());
    for (ObjectId id : ids) {
        auto* c = static_cast<Component*>(Lookup(id));
        if (c && !c->pendingDestroy_ && c->gameObject_->activeInHierarchy()) WakeComponent(c);
    }
}

void World::LogException(const Component* c, const char* what, const char* message) {
    Log::Error(std::string("Exception in ") + c->TypeName() + "." + what + " on '" +
               (c->gameObject() ? c->gameObject()->name : std::string("?")) + "': " + message);
}

void World::Guard(const std::string& place, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Exception in " + place + ": " + e.what());
    } catch (...) {
        Log::Error("Exception in " + place + ": unknown exception");
    }
}

// Runs CALL; an exception is logged with the component and callback PLACE, and swallowed.
#define ENGINE_GUARDED(COMPONENT, PLACE, CALL)               \
    try {                                                    \
        CALL;                                                \
    } catch (const std::exception& ex) {                     \
        LogException(COMPONENT, PLACE, ex.what());           \
    } catch (...) {                                          \
        LogException(COMPONENT, PLACE, "unknown exception"); \
    }

void World::WakeComponent(Component* c) {
    if (!c->awoken_) {
        c->awoken_ = true;
        ENGINE_GUARDED(c, "Awake", c->Awake());
    }
    if (c->enabled_ && !c->enableCalled_ && !c->pendingDestroy_ && c->gameObject_->activeInHierarchy())
        RunEnable(c);
}

void World::RunEnable(Component* c) {
    c->enableCalled_ = true;
    ENGINE_GUARDED(c, "OnEnable", c->OnEnable());
}

void World::RunDisable(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    ENGINE_GUARDED(c, "OnDisable", c->OnDisable());
}

void World::PropagateActivation(GameObject* go, bool nowActive) {
    // Copies guard against callbacks that change the lists while we walk them.
    std::vector<Component*> comps;
    for (auto& c : go->components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (nowActive) {
            if (batchDepth_ > 0)
                batchAwake_.push_back(c);
            else
                WakeComponent(c);
        } else {
            RunDisable(c);
            StopRoutinesOf(c);
        }
    }
    std::vector<Transform*> children = go->transform_->children();
    for (Transform* child : children)
        if (child->gameObject()->activeSelf_) PropagateActivation(child->gameObject(), nowActive);
}

GameObject* World::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) throw std::invalid_argument("Instantiate: the object to clone is missing");
    std::vector<const GameObject*> sources;
    CollectSubtree(original, sources);

    std::unordered_map<uint64_t, ObjectId> remap;
    std::vector<GameObject*> copies;
    copies.reserve(sources.size());
    for (const GameObject* src : sources) {
        GameObject* copy = NewObject(src == original ? src->name + "(Clone)" : src->name, nullptr, false);
        copy->tag = src->tag;
        copy->layer = src->layer;
        copy->activeSelf_ = src->activeSelf_;
        remap[src->GetInstanceId().key()] = copy->GetInstanceId();
        copies.push_back(copy);
    }
    std::vector<std::vector<ObjectId>> componentIds(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        for (const auto& c : sources[i]->components_) {
            ObjectId id = ReserveSlot();
            remap[c->GetInstanceId().key()] = id;
            componentIds[i].push_back(id);
        }

    BeginBatch();
    remap_ = &remap;
    try {
        for (size_t i = 0; i < sources.size(); ++i) {
            GameObject* copy = copies[i];
            const auto& srcComponents = sources[i]->components_;
            for (size_t k = 0; k < srcComponents.size(); ++k) {
                std::unique_ptr<Component> clone = srcComponents[k]->Clone();
                Component* c = clone.get();
                c->gameObject_ = copy;
                Fill(componentIds[i][k], c);
                if (auto* t = dynamic_cast<Transform*>(c)) copy->transform_ = t;
                copy->components_.push_back(std::move(clone));
                components_.push_back(c);
            }
        }
    } catch (...) {
        remap_ = nullptr;
        --batchDepth_;
        // Nothing of the half-made copy has woken: take it out of the World without callbacks.
        std::unordered_set<const void*> made(copies.begin(), copies.end());
        for (GameObject* copy : copies)
            for (const auto& c : copy->components_) made.insert(c.get());
        std::erase_if(components_, [&](Component* c) { return made.count(c) > 0; });
        std::erase_if(objects_, [&](GameObject* g) { return made.count(g) > 0; });
        for (const auto& ids : componentIds)
            for (ObjectId id : ids) ReleaseSlot(id);
        for (GameObject* copy : copies) {
            ObjectId id = copy->GetInstanceId();
            ReleaseSlot(id);
            ownedBySlot_[id.index].reset();
        }
        throw;
    }
    remap_ = nullptr;

    for (size_t i = 1; i < sources.size(); ++i) {
        Transform* srcParent = sources[i]->transform_->parent();
        auto* newParent =
            static_cast<GameObject*>(Lookup(remap.at(srcParent->gameObject()->GetInstanceId().key())));
        Transform* t = copies[i]->transform_;
        t->parent_ = newParent->transform_;
        newParent->transform_->children_.push_back(t);
    }
    GameObject* root = copies.front();
    if (parent) root->transform_->SetParent(parent, false);
    root->transform_->dirty_ = false;
    root->transform_->MarkDirty();
    if (root->activeInHierarchy()) PropagateActivation(root, true);
    EndBatch();
    return root;
}

GameObject* World::Instantiate(const GameObject* original, Vector3 position, float degreesZ,
                               Transform* parent) {
    // Place the copy before its Awake runs, so Awake sees the final position.
    BeginBatch();
    GameObject* root = nullptr;
    try {
        root = Instantiate(original, parent);
        root->transform_->SetPositionAndRotation(position, degreesZ);
    } catch (...) {
        EndBatch();
        throw;
    }
    EndBatch();
    return root;
}

void World::Destroy(Object* target, float delaySeconds) {
    if (!target) return;
    if (delaySeconds > 0.0f) {
        timedDestroy_.push_back({Time::time + delaySeconds, target->GetInstanceId()});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        std::vector<const GameObject*> subtree;
        CollectSubtree(go, subtree);
        for (const GameObject* g : subtree) {
            const_cast<GameObject*>(g)->pendingDestroy_ = true;
            for (auto& c : g->components_) c->pendingDestroy_ = true;
        }
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (dynamic_cast<Transform*>(c)) {
            Destroy(c->gameObject());
            return;
        }
        c->pendingDestroy_ = true;
    }
    pendingDestroy_.push_back(target->GetInstanceId());
}

void World::DontDestroyOnLoad(GameObject* root) {
    if (root) root->transform_->root()->gameObject()->dontDestroyOnLoad_ = true;
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject_;
    RunDisable(c);
    StopRoutinesOf(c);
    if (c->awoken_) ENGINE_GUARDED(c, "OnDestroy", c->OnDestroy());
    EndStoppedRoutines();  // the routines' locals end while their owner still exists
    Unregister(c);
    std::erase(components_, c);
    std::erase_if(go->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void World::DestroyNow(GameObject* root) {
    std::vector<const GameObject*> subtree;
    CollectSubtree(root, subtree);
    // Callbacks may add components to the dying objects: walk copies of the lists.
    for (Component* c : ComponentsOf(subtree)) {
        RunDisable(c);
        StopRoutinesOf(c);
    }
    for (Component* c : ComponentsOf(subtree))
        if (c->awoken_) ENGINE_GUARDED(c, "OnDestroy", c->OnDestroy());
    EndStoppedRoutines();  // the routines' locals end while their owners still exist
    // OnDestroy may have moved children out (or in); take the subtree again.
    subtree.clear();
    CollectSubtree(root, subtree);
    if (Transform* p = root->transform_->parent()) std::erase(p->children_, root->transform_);
    root->transform_->parent_ = nullptr;

    std::unordered_set<const void*> dying;
    for (const GameObject* g : subtree) {
        dying.insert(g);
        for (auto& c : g->components_) {
            dying.insert(c.get());
            Unregister(c.get());
        }
    }
    std::erase_if(components_, [&](Component* c) { return dying.count(c) > 0; });
    std::erase_if(objects_, [&](GameObject* g) { return dying.count(g) > 0; });
    std::vector<std::unique_ptr<GameObject>> owned;
    for (const GameObject* g : subtree) {
        uint32_t index = g->GetInstanceId().index;
        Unregister(const_cast<GameObject*>(g));
        owned.push_back(std::move(ownedBySlot_[index]));
    }
    // Children die with their parent: clear the child links before deleting.
    for (auto& g : owned)
        if (g) g->transform_->children_.clear();
    owned.clear();
}

void World::FlushDestroyed() {
    for (size_t i = 0; i < timedDestroy_.size();) {
        if (timedDestroy_[i].at <= Time::time) {
            if (Object* o = Lookup(timedDestroy_[i].target)) Destroy(o);
            timedDestroy_.erase(timedDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(pendingDestroy_);
        for (ObjectId id : batch) {
            Object* o = Lookup(id);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
}

// ---------------------------------------------------------------- World: scenes

void World::LoadSceneNow(const std::string& name) {
    pendingScene_.reset();
    DoLoadScene(name);
}

void World::DoLoadScene(const std::string& name) {
    auto it = Scenes().builders.find(name);
    if (it == Scenes().builders.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded: it is not registered");
        return;
    }
    for (auto& hook : sceneChangeHooks_) Guard("scene change hook", hook);
    ForEachSystem(systems_, [](EngineSystem& system) { system.OnSceneUnload(); });
    std::vector<GameObject*> roots;
    for (GameObject* go : objects_)
        if (!go->transform_->parent() && !go->dontDestroyOnLoad_) roots.push_back(go);
    for (GameObject* go : roots) Destroy(go);
    timedDestroy_.erase(std::remove_if(timedDestroy_.begin(), timedDestroy_.end(),
                                       [this](const TimedDestroy& t) { return !Lookup(t.target); }),
                        timedDestroy_.end());
    FlushDestroyed();
    activeScene_ = name;
    BeginBatch();
    Guard("scene builder '" + name + "'", it->second);
    EndBatch();
}

// ---------------------------------------------------------------- World: frame loop

bool World::Runnable(const Component* c) {
    return !c->pendingDestroy_ && c->enabled_ && c->awoken_ && c->gameObject_->activeInHierarchy();
}

template <class F>
void World::ForEachRunnable(const char* what, F&& fn) {
    // Index loop: components added during the pass are appended and run in the next pass.
    size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->started_ || !Runnable(c)) continue;
        ENGINE_GUARDED(c, what, fn(c));
    }
}

void World::RunStarts() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->started_ || !Runnable(c)) continue;
        c->started_ = true;
        ENGINE_GUARDED(c, "Start", c->Start());
    }
}

void World::Step(double unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    Time::unscaledDeltaTime = static_cast<float>(unscaledDt);
    Time::unscaledTime += unscaledDt;
    // Accumulate in double so long runs do not drift from the sum of frame times.
    const double scaledExact =
        std::min(unscaledDt, static_cast<double>(Time::maximumDeltaTime)) * Time::timeScale;
    const float scaled = static_cast<float>(scaledExact);
    Time::deltaTime = scaled;
    Time::time += scaledExact;
    ++Time::frameCount;

    ForEachSystem(systems_, [](EngineSystem& system) { system.BeginFrame(); });
    RunStarts();

    fixedAccumulator_ += scaledExact;
    const double step = Time::fixedDeltaTime;
    while (step > 0 && fixedAccumulator_ >= step - 1e-7) {
        fixedAccumulator_ -= step;
        Time::inFixedTimeStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        Time::fixedTime += step;
        ForEachRunnable("FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        ForEachSystem(systems_, [](EngineSystem& system) { system.FixedStep(Time::fixedDeltaTime); });
        ForEachSystem(systems_, [](EngineSystem& system) { system.AfterFixedStep(); });
        Time::inFixedTimeStep = false;
        Time::deltaTime = scaled;
        RunStarts();
    }

    ForEachRunnable("Update", [](Component* c) { c->Update(); });
    ResumeRoutines();
    RunStarts();
    ForEachRunnable("LateUpdate", [](Component* c) { c->LateUpdate(); });

    FlushDestroyed();
    if (pendingScene_) {
        std::string name = *pendingScene_;
        pendingScene_.reset();
        DoLoadScene(name);
    }
    ForEachSystem(systems_, [](EngineSystem& system) { system.EndFrame(); });
    ForEachSystem(systems_, [](EngineSystem& system) { system.Render(); });
}

void World::StepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

void World::StepSeconds(double seconds, double dt) {
    double end = Time::unscaledTime + seconds - 1e-9;
    while (Time::unscaledTime < end) Step(dt);
}

// ---------------------------------------------------------------- World: routines

std::unique_ptr<World::RoutineEntry>& World::FindRoutine(unsigned long long id) {
    static std::unique_ptr<RoutineEntry> none;
    for (auto& entry : routines_)
        if (entry->id == id) return entry;
    return none;
}

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    if (!owner || owner->pendingDestroy_ || !owner->gameObject_->activeInHierarchy()) {
        Log::Warning(std::string("Coroutine couldn't be started because '") +
                     (owner && owner->gameObject_ ? owner->gameObject_->name : std::string("?")) +
                     "' is inactive or destroyed");
        handle.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = owner->GetInstanceId();
    entry->handle = handle;
    RoutineEntry* raw = entry.get();
    routines_.push_back(std::move(entry));
    ResumeRoutine(*raw);  // runs up to its first wait now
    return {raw->id};
}

void World::ResumeRoutine(RoutineEntry& entry) {
    auto* owner = static_cast<Component*>(Lookup(entry.owner));
    if (!owner) {
        entry.stopped = true;
        return;
    }
    Component* previous = currentRoutineOwner_;
    currentRoutineOwner_ = owner;
    entry.handle.promise().wait = {};
    entry.handle.resume();
    currentRoutineOwner_ = previous;
    auto& promise = entry.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            LogException(owner, "routine", e.what());
        } catch (...) {
            LogException(owner, "routine", "unknown exception");
        }
        promise.error = nullptr;
        entry.stopped = true;
    }
    if (promise.done) entry.stopped = true;
}

void World::StopRoutine(RoutineHandle handle) {
    if (auto& entry = FindRoutine(handle.value)) entry->stopped = true;
}

void World::StopRoutinesOf(const Component* owner) {
    ObjectId id = owner->GetInstanceId();
    for (auto& entry : routines_)
        if (entry->owner == id) entry->stopped = true;
}

void World::ResumeRoutines() {
    size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineEntry* entry = routines_[i].get();
        if (entry->stopped) continue;
        auto* owner = static_cast<Component*>(Lookup(entry->owner));
        if (!owner || owner->pendingDestroy_) {
            entry->stopped = true;
            continue;
        }
        RoutineWait& wait = entry->handle.promise().wait;
        bool ready = false;
        switch (wait.kind) {
            case RoutineWait::Kind::None:
                ready = true;
                break;
            case RoutineWait::Kind::ScaledTime:
                ready = Time::time >= wait.until - 1e-9;
                break;
            case RoutineWait::Kind::RealTime:
                ready = Time::unscaledTime >= wait.until - 1e-9;
                break;
            case RoutineWait::Kind::Frame:
                ready = Time::frameCount > wait.afterFrame;
                break;
            case RoutineWait::Kind::Predicate:
                try {
                    ready = wait.predicate();
                } catch (const std::exception& e) {
                    LogException(owner, "routine wait", e.what());
                    entry->stopped = true;
                } catch (...) {
                    LogException(owner, "routine wait", "unknown exception");
                    entry->stopped = true;
                }
                break;
        }
        if (ready && !entry->stopped) ResumeRoutine(*entry);
    }
    EndStoppedRoutines();
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return !e->handle; });
}

void World::EndStoppedRoutines() {
    if (currentRoutineOwner_) return;  // a routine is running: its frame must stay
    // Index loop: a frame's locals may start routines as they end.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& entry = *routines_[i];
        if (entry.stopped && entry.handle) std::exchange(entry.handle, {}).destroy();
    }
}

}  // namespace engine
