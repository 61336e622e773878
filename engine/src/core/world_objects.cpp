// Objects and components: creation, activation, the lifecycle callbacks and cloning.

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/log.h"
#include "engine/world.h"
#include "world_internal.h"

namespace engine {

using detail::CollectSubtree;

// Goes depth first and keeps sibling order, with `go` itself at index 0; Instantiate relies on
// both.
void detail::CollectSubtree(const GameObject* go, std::vector<const GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectSubtree(child->gameObject(), out);
}

// ---------------------------------------------------------------- Component

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

// The flag changes in any case, but callbacks run only for an object that is active in a World.
// Disabling runs OnDisable and leaves the component's routines alone, unlike deactivating its
// object.
void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || !gameObject_->world_ || !gameObject_->activeInHierarchy()) return;
    World& world = *gameObject_->world_;
    if (value) {
        // Inside a batch the first Awake has to wait for EndBatch; a component that has already
        // woken gets OnEnable at once.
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

// ---------------------------------------------------------------- GameObject

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateGameObject(std::move(name), parent);
}

// One inactive ancestor, or a template root anywhere up the chain, makes the object inactive
// whatever its own flag says.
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
    // Compares the state before and after: under an inactive parent the flag changes, but the
    // effective state does not, so no callbacks run.
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    if (was != now && world_) world_->PropagateActivation(this, now);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    if (!world_) throw std::logic_error("AddComponent on an object outside a World");
    world_->AttachComponent(this, std::move(component));
}

// Scans the World's list and returns the first match, leaving out inactive objects and those
// marked for destruction.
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
        // Set before attaching, because AttachComponent calls activeInHierarchy, which starts its
        // walk at transform_.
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
    // Must be set before the Transform is attached: the object then counts as inactive, and
    // nothing on it wakes.
    go->isTemplateRoot_ = true;
    auto transform = std::make_unique<Transform>();
    go->transform_ = transform.get();
    AttachComponent(go, std::move(transform));
    return go;
}

void World::AttachComponent(GameObject* go, std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Needed before the activeInHierarchy test below, which reads the owner back through the
    // Transform when c is that Transform.
    c->gameObject_ = go;
    Register(c);
    go->components_.push_back(std::move(component));
    components_.push_back(c);
    // On an inactive object the component sleeps until PropagateActivation reaches it.
    if (go->activeInHierarchy()) {
        if (batchDepth_ > 0)
            batchAwake_.push_back(c);
        else
            WakeComponent(c);
    }
}

// Holds back waking until the matching EndBatch. Batches nest, and only the outermost EndBatch
// wakes what was queued.
void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Waking may create objects (and thus more batch entries only while nested); take the list.
    std::vector<Component*> toWake;
    toWake.swap(batchAwake_);
    // Waking one component may destroy others on the list, so each is looked up again by id, and
    // its state is checked again, just before its turn.
    std::vector<ObjectId> ids;
    ids.reserve(toWake.size());
    for (Component* c : toWake) ids.push_back(c->GetInstanceId());
    for (ObjectId id : ids) {
        auto* c = static_cast<Component*>(Lookup(id));
        if (c && !c->pendingDestroy_ && c->gameObject_->activeInHierarchy()) WakeComponent(c);
    }
}

// Runs Awake once in a component's life, then OnEnable if it is due. Both steps check their own
// flag, so a component queued twice in a batch gets each callback once. Awake runs even when the
// component itself is disabled, as long as its object is active.
void World::WakeComponent(Component* c) {
    if (!c->awoken_) {
        // Set before the call, so that an Awake which leads back here does not run again.
        c->awoken_ = true;
        ENGINE_GUARDED(c, "Awake", c->Awake());
    }
    // Tested after Awake because Awake may have disabled, deactivated or destroyed its own
    // component.
    if (c->enabled_ && !c->enableCalled_ && !c->pendingDestroy_ && c->gameObject_->activeInHierarchy())
        RunEnable(c);
}

void World::RunEnable(Component* c) {
    // enableCalled_ pairs the two callbacks: OnDisable runs only after an OnEnable. Setting it
    // first means an OnEnable that disables its own component still gets its OnDisable.
    c->enableCalled_ = true;
    ENGINE_GUARDED(c, "OnEnable", c->OnEnable());
}

void World::RunDisable(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    ENGINE_GUARDED(c, "OnDisable", c->OnDisable());
}

// Carries a change of the effective active state down the tree. Going inactive also stops the
// routines of each component, even of those that were disabled.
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
    // A child switched off by its own flag was inactive before and stays so; its whole branch is
    // skipped.
    for (Transform* child : children)
        if (child->gameObject()->activeSelf_) PropagateActivation(child->gameObject(), nowActive);
}

// Clones a whole subtree in stages: empty objects, reserved component ids, cloned components, tree
// links, then waking. All ids exist before the first Clone, so a reference to any part of the
// tree, even one cloned later, can be redirected to its copy.
GameObject* World::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) throw std::invalid_argument("Instantiate: the object to clone is missing");
    std::vector<const GameObject*> sources;
    CollectSubtree(original, sources);

    std::unordered_map<uint64_t, ObjectId> remap;
    std::vector<GameObject*> copies;
    copies.reserve(sources.size());
    for (const GameObject* src : sources) {
        // The root alone gets the suffix: "Enemy" with child "Gun" becomes "Enemy(Clone)" with
        // "Gun". No Transform is made here, since the source's own is cloned below.
        // isTemplateRoot_ is not copied, so a copy of a template can be active.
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

    // Keeps the copies asleep until they are complete, linked and placed under the parent.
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
                // Puts the clone into the slot reserved for it, the same id that references inside
                // the tree were redirected to.
                Fill(componentIds[i][k], c);
                if (auto* t = dynamic_cast<Transform*>(c)) copy->transform_ = t;
                copy->components_.push_back(std::move(clone));
                components_.push_back(c);
            }
        }
    } catch (...) {
        // The map is a local of this call, so the pointer to it must be cleared on both ways out.
        remap_ = nullptr;
        // Lowers the depth directly because EndBatch could wake components here.
        --batchDepth_;
        // Nothing of the half-made copy has woken: take it out of the World without callbacks.
        std::unordered_set<const void*> made(copies.begin(), copies.end());
        for (GameObject* copy : copies)
            for (const auto& c : copy->components_) made.insert(c.get());
        std::erase_if(components_, [&](Component* c) { return made.count(c) > 0; });
        std::erase_if(objects_, [&](GameObject* g) { return made.count(g) > 0; });
        // Covers both the ids already filled and those still only reserved when the exception
        // came.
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

    // Starts at 1 because the root's source parent lies outside the tree. Each link is found by
    // mapping the source's parent to its copy. Writing the links directly skips SetParent's pose
    // and activation work, and sibling order holds because the sources were collected in that
    // order.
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
    // MarkDirty stops at a transform that is already dirty, so the flag is cleared first to make
    // it reach the newly linked children.
    root->transform_->dirty_ = false;
    root->transform_->MarkDirty();
    // Within the batch this only queues the components; EndBatch wakes them, unless an outer batch
    // is still open.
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
        // The inner Instantiate only lowered the batch depth, so nothing has woken yet. Position
        // and angle are world values, also when a parent is given.
        root->transform_->SetPositionAndRotation(position, degreesZ);
    } catch (...) {
        // The outer batch must be closed on failure too, or later components would stay queued and
        // never wake.
        EndBatch();
        throw;
    }
    EndBatch();
    return root;
}

}  // namespace engine
