// Routines (coroutines owned by components): starting, waiting, resuming and ending them.

#include <exception>
#include <utility>

#include "engine/log.h"
#include "engine/world.h"
#include "world_internal.h"

namespace engine {

// Null when there is no world, and also when no routine is being resumed at the moment.
Component* detail::CurrentRoutineOwner() {
    World* world = World::CurrentOrNull();
    return world ? world->currentRoutineOwner_ : nullptr;
}

RoutineHandle detail::StartRoutineFor(Component* owner, Routine routine) {
    World* world = World::CurrentOrNull();
    if (!world || !owner) return {};
    return world->StartRoutine(owner, std::move(routine));
}

// Suspending only records a condition in the promise; ResumeRoutines polls it later. The deadline
// is fixed here: at time 2.0 a wait of 0.5 seconds ends at 2.5.
void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {RoutineWait::Kind::ScaledTime, Time::time + seconds, 0, {}};
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {RoutineWait::Kind::RealTime, Time::unscaledTime + seconds, 0, {}};
}
// ResumeRoutines asks for a frame number strictly above this one, so a routine that suspends in
// frame 10 continues in frame 11 at the earliest.
void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    h.promise().wait = {RoutineWait::Kind::Frame, 0.0, Time::frameCount, {}};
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

// ---------------------------------------------------------------- World: routines

std::unique_ptr<World::RoutineEntry>& World::FindRoutine(unsigned long long id) {
    // Stands for an id that is not found: callers get a reference to an empty pointer and must
    // test it before use.
    static std::unique_ptr<RoutineEntry> none;
    for (auto& entry : routines_)
        if (entry->id == id) return entry;
    return none;
}

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    // Release takes the coroutine frame out of the Routine, so from here on this method has to
    // store the handle or destroy it.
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
    // The entry is on the heap, so this pointer stays valid when the first run starts further
    // routines and routines_ reallocates.
    RoutineEntry* raw = entry.get();
    // Stored before the first run, so the routine can already be found and stopped by code that it
    // calls itself.
    routines_.push_back(std::move(entry));
    ResumeRoutine(*raw);  // runs up to its first wait now
    return {raw->id};
}

// Runs a routine from one suspension to the next and reads the outcome from its promise. It marks
// a finished or failed routine as stopped but leaves the frame for EndStoppedRoutines to destroy.
void World::ResumeRoutine(RoutineEntry& entry) {
    auto* owner = static_cast<Component*>(Lookup(entry.owner));
    if (!owner) {
        entry.stopped = true;
        return;
    }
    // Saved and restored because calls nest: when a routine of A starts one for B, the current
    // owner goes from A to B and back to A.
    Component* previous = currentRoutineOwner_;
    currentRoutineOwner_ = owner;
    // Drops the wait that was just met, so that afterwards only a wait set during this run counts.
    entry.handle.promise().wait = {};
    entry.handle.resume();
    currentRoutineOwner_ = previous;
    auto& promise = entry.handle.promise();
    // An exception from the coroutine body is kept in the promise. It is rethrown here only to get
    // at its message, then logged, and it ends this routine without reaching the others.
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

// Only marks the entry, because a routine may stop itself while its frame is still running. An id
// that is no longer known has no effect.
void World::StopRoutine(RoutineHandle handle) {
    if (auto& entry = FindRoutine(handle.value)) entry->stopped = true;
}

void World::StopRoutinesOf(const Component* owner) {
    ObjectId id = owner->GetInstanceId();
    for (auto& entry : routines_)
        if (entry->owner == id) entry->stopped = true;
}

void World::ResumeRoutines() {
    // Routines started during this pass land at or beyond count and are left for the next pass, as
    // StartRoutine has already run them up to their first wait. With 3 entries at the start, a new
    // one at index 3 is not polled.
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
                // The small slack absorbs rounding in the summed clock: a deadline of 2.5 counts
                // as reached at 2.4999999995.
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
        // Stopped is tested again because the predicate is caller code and may have stopped this
        // very routine.
        if (ready && !entry->stopped) ResumeRoutine(*entry);
    }
    // Two steps on purpose: destroying a frame can start routines and grow routines_, which must
    // not happen while erase_if walks it. Entries whose frame could not be ended yet keep their
    // handle and stay in the list.
    EndStoppedRoutines();
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return !e->handle; });
}

void World::EndStoppedRoutines() {
    if (currentRoutineOwner_) return;  // a routine is running: its frame must stay
    // Index loop: a frame's locals may start routines as they end.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& entry = *routines_[i];
        // The handle is emptied before the frame is destroyed, so if a local's destructor leads
        // back here, the same frame is not destroyed twice.
        if (entry.stopped && entry.handle) std::exchange(entry.handle, {}).destroy();
    }
}

}  // namespace engine
