// The World: the object registry, the error boundary and the frame loop. Objects, destruction,
// scenes and routines have files of their own (world_*.cpp).

#include "engine/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"
#include "world_internal.h"

namespace engine {
namespace {

// The World that ids are resolved against. Each World remembers the one before it and restores it
// when it ends, so nested Worlds must end in reverse order.
World* g_current = nullptr;

}  // namespace

using detail::ForEachSystem;

// ---------------------------------------------------------------- detail

Object* detail::LookupObject(ObjectId id) {
    if (!id.valid() || !g_current) return nullptr;
    return g_current->Lookup(id);
}

ObjectId detail::RemapObjectId(ObjectId id) {
    // remap_ is set while Instantiate clones components. Ids of objects inside the cloned tree
    // turn into the ids of their copies; ids pointing outside it stay as they are.
    if (!g_current || !g_current->remap_ || !id.valid()) return id;
    auto it = g_current->remap_->find(id.key());
    return it == g_current->remap_->end() ? id : it->second;
}

// ---------------------------------------------------------------- World: registry

World::World(WorldOptions options) : options_(options), previous_(g_current) {
    g_current = this;
    // Time and the quit flag are static, so starting a World resets them for the whole process.
    Time::Reset();
    Application::quitRequested = false;
}

World::~World() {
    for (auto& hook : sceneChangeHooks_) Guard("shutdown hook", hook);
    // Destroy every object with its callbacks while systems still exist.
    for (GameObject* go : objects_)
        if (!go->transform_->parent()) Destroy(go);
    // Runs OnDisable and OnDestroy while g_current still points here, so ids can be resolved
    // inside those callbacks.
    FlushDestroyed();
    // Coroutine frames still left are destroyed before the systems, as their locals may refer to
    // them.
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

// Takes a freed index or grows the table; slots_ and ownedBySlot_ grow together because they share
// the index. Until Fill is called, the id is taken but Lookup returns null for it.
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
    // A stale id is ignored, so releasing twice cannot put one index on the free list twice.
    if (!id.valid() || id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
    Slot& slot = slots_[id.index];
    slot.object = nullptr;
    // The new generation makes old ids fail: after {5, 3} is released, slot 5 has generation 4 and
    // Lookup({5, 3}) returns null. Generation 0 is skipped when the counter wraps.
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots_.push_back(id.index);
}

Object* World::Lookup(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

// ---------------------------------------------------------------- World: errors

void World::LogException(const Component* c, const char* what, const char* message) {
    Log::Error(std::string("Exception in ") + c->TypeName() + "." + what + " on '" +
               (c->gameObject() ? c->gameObject()->name : std::string("?")) + "': " + message);
}

// Lets the caller carry on after a failing callback. The destructor depends on this, since an
// exception leaving it would end the program.
void World::Guard(const std::string& place, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Exception in " + place + ": " + e.what());
    } catch (...) {
        Log::Error("Exception in " + place + ": unknown exception");
    }
}

// ---------------------------------------------------------------- World: frame loop

bool World::Runnable(const Component* c) {
    return !c->pendingDestroy_ && c->enabled_ && c->awoken_ && c->gameObject_->activeInHierarchy();
}

// Runnable is asked just before each call, so a component disabled or marked for destruction by an
// earlier callback is skipped in the same pass. The second loop bound covers a list that shrinks
// on the way.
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

// The size is read again on each turn, so a component added by another's Start can start in this
// same pass. One that is disabled or inactive keeps started_ false and waits for a later pass.
void World::RunStarts() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->started_ || !Runnable(c)) continue;
        // Set before the call, so a Start that throws is not repeated.
        c->started_ = true;
        ENGINE_GUARDED(c, "Start", c->Start());
    }
}

// Runs one frame: system begin, Start, fixed steps, Update, routines, LateUpdate, destruction,
// scene change, system end, then Render. A negative time counts as 0. The clamp to
// maximumDeltaTime and timeScale affect only the scaled clock.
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
    // With fixedDeltaTime 0.02 and scaled frames of 0.05, the first frame runs two steps and keeps
    // 0.01; the next has 0.06 and runs three. The 1e-7 margin stops rounding from pushing a due
    // step into the next frame, and the step > 0 test stops an endless loop.
    while (step > 0 && fixedAccumulator_ >= step - 1e-7) {
        fixedAccumulator_ -= step;
        Time::inFixedTimeStep = true;
        // Code that reads deltaTime inside FixedUpdate gets the fixed step; the frame's own value
        // is put back after each step.
        Time::deltaTime = Time::fixedDeltaTime;
        Time::fixedTime += step;
        ForEachRunnable("FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        ForEachSystem(systems_, [](EngineSystem& system) { system.FixedStep(Time::fixedDeltaTime); });
        ForEachSystem(systems_, [](EngineSystem& system) { system.AfterFixedStep(); });
        Time::inFixedTimeStep = false;
        Time::deltaTime = scaled;
        // Components created during the step get their Start before the next FixedUpdate or
        // Update.
        RunStarts();
    }

    ForEachRunnable("Update", [](Component* c) { c->Update(); });
    ResumeRoutines();
    RunStarts();
    ForEachRunnable("LateUpdate", [](Component* c) { c->LateUpdate(); });

    // Destruction waits until here so that pointers held during the callbacks above stay usable
    // for the whole frame.
    FlushDestroyed();
    if (pendingScene_) {
        std::string name = *pendingScene_;
        // Cleared before loading, so a scene change requested during the load is kept for the next
        // frame.
        pendingScene_.reset();
        DoLoadScene(name);
    }
    ForEachSystem(systems_, [](EngineSystem& system) { system.EndFrame(); });
    ForEachSystem(systems_, [](EngineSystem& system) { system.Render(); });
}

void World::StepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

// Measures unscaled time, so it also ends while timeScale is 0, but dt must be above 0. The 1e-9
// margin avoids an extra frame from rounding: 1 second at 0.25 takes 4 steps.
void World::StepSeconds(double seconds, double dt) {
    double end = Time::unscaledTime + seconds - 1e-9;
    while (Time::unscaledTime < end) Step(dt);
}
}  // namespace engine
