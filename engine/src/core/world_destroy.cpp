// Destruction: marking objects and components, and ending them at the end of the frame.

#include <unordered_set>

#include "engine/world.h"
#include "world_internal.h"

namespace engine {
namespace {

std::vector<Component*> ComponentsOf(const std::vector<const GameObject*>& objects) {
    std::vector<Component*> out;
    for (const GameObject* g : objects)
        for (const auto& c : g->components()) out.push_back(c.get());
    return out;
}

}  // namespace

using detail::CollectSubtree;

// ---------------------------------------------------------------- World: destruction

void World::Destroy(Object* target, float delaySeconds) {
    if (!target) return;
    if (delaySeconds > 0.0f) {
        // Stores the id, not the pointer, since the target may be gone before its time comes. The
        // delay runs on scaled time: 2 seconds asked for at time 10 fall due at the first flush
        // where Time::time is 12 or more.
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
        // An object cannot exist without its Transform, so destroying the Transform destroys the
        // whole object.
        if (dynamic_cast<Transform*>(c)) {
            Destroy(c->gameObject());
            return;
        }
        c->pendingDestroy_ = true;
    }
    pendingDestroy_.push_back(target->GetInstanceId());
}

void World::DontDestroyOnLoad(GameObject* root) {
    // The flag goes on the topmost ancestor, whichever object of the tree was passed in.
    if (root) root->transform_->root()->gameObject()->dontDestroyOnLoad_ = true;
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject_;
    RunDisable(c);
    StopRoutinesOf(c);
    // OnDestroy is paired with Awake: a component that never woke ends without it.
    if (c->awoken_) ENGINE_GUARDED(c, "OnDestroy", c->OnDestroy());
    EndStoppedRoutines();  // the routines' locals end while their owner still exists
    Unregister(c);
    std::erase(components_, c);
    // This frees the component, so it must come last; after it, c is dangling.
    std::erase_if(go->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

// Ends an object with everything below it, in passes: OnDisable for the whole subtree, then
// OnDestroy for the whole subtree, then removal from the World's lists, then deletion. During the
// callbacks, the other objects of the subtree therefore still exist.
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

    // Collecting the pointers first lets each list be cleaned in a single pass, however large the
    // subtree is.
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
    // Ownership moves out of the slots first, so that no object is deleted while the loops still
    // read its neighbours.
    std::vector<std::unique_ptr<GameObject>> owned;
    for (const GameObject* g : subtree) {
        uint32_t index = g->GetInstanceId().index;
        Unregister(const_cast<GameObject*>(g));
        owned.push_back(std::move(ownedBySlot_[index]));
    }
    // Children die with their parent: clear the child links before deleting.
    for (auto& g : owned)
        if (g) g->transform_->children_.clear();
    // Runs the destructors, by which time no id resolves to these objects and no World list holds
    // them.
    owned.clear();
}

void World::FlushDestroyed() {
    // The index stays put after an erase because the next entry has moved into its place.
    for (size_t i = 0; i < timedDestroy_.size();) {
        if (timedDestroy_[i].at <= Time::time) {
            if (Object* o = Lookup(timedDestroy_[i].target)) Destroy(o);
            timedDestroy_.erase(timedDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Destroy calls made by OnDisable or OnDestroy fill a new batch, which this same flush also
    // handles.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(pendingDestroy_);
        for (ObjectId id : batch) {
            // Null when the target has already gone, for example a child whose parent came earlier
            // in the batch, or an object destroyed twice.
            Object* o = Lookup(id);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
}

}  // namespace engine
