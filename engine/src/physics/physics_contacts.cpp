// Contacts: which colliders may touch, the touching pairs counted during the step, and the
// enter / stay / exit callbacks delivered after it.

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "physics_world_internal.h"

namespace engine::detail {
namespace {

// A collider without a rigidbody counts as standing still.
Vector2 VelocityOf(const Collider2D* c) {
    Rigidbody2D* rb = c->attachedRigidbody();
    return rb ? rb->velocity() : Vector2{};
}

void LogCallbackError(const Component* c, const char* what, const char* message) {
    Log::Error(std::string("Exception in ") + c->TypeName() + "." + what + " on '" +
               (c->gameObject() ? c->gameObject()->name : std::string("?")) + "': " + message);
}

}  // namespace

// ---------------------------------------------------------------- contacts

bool PhysicsWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    Collider2D* ca = ColliderOf(a);
    Collider2D* cb = ColliderOf(b);
    // Fixtures without a collider are outside the layer matrix and are let through; CountContact
    // later leaves them out of the pairs.
    if (!ca || !cb) return true;
    return LayersCollide(ca->gameObject()->layer, cb->gameObject()->layer);
}

PhysicsWorld::Pair& PhysicsWorld::PairFor(Collider2D* x, Collider2D* y) {
    // The older collider goes first, so (x, y) and (y, x) share one entry: creation orders 7 and 3
    // both lead to key {3, 7}. IsTouching builds the same key with min and max, and the two must
    // agree.
    if (Older(y, x)) std::swap(x, y);
    auto [it, inserted] = pairs_.try_emplace(PairKey{x->creationOrder(), y->creationOrder()});
    if (inserted) {
        // Ids are stored instead of pointers, because a collider may be gone by the time its event
        // is delivered; ColliderById then finds nothing.
        it->second.a = x->GetInstanceId();
        it->second.b = y->GetInstanceId();
    }
    return it->second;
}

// The flag keeps a key from being queued twice. It must be cleared whenever dirtyPairs_ is
// emptied, or later changes to the pair would go unnoticed.
void PhysicsWorld::Touch(const PairKey& key, Pair& pair) {
    if (pair.dirty) return;
    pair.dirty = true;
    dirtyPairs_.push_back(key);
}

// Counts fixture contacts, not collider contacts. A box resting on two fixtures of one collider
// gives +1, +1; leaving one of them gives 1, so the pair still touches and no exit is sent.
void PhysicsWorld::CountContact(b2Contact* contact, int delta) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b || a == b) return;
    Pair& pair = PairFor(a, b);
    // The floor at zero keeps a surplus end from cancelling the next begin.
    pair.fixtureContacts = std::max(0, pair.fixtureContacts + delta);
    // Read on a begin only, so an end leaves the pair's kind as it was.
    if (delta > 0) pair.trigger = a->isTrigger() || b->isTrigger();
    const Collider2D* older = Older(a, b) ? a : b;
    const Collider2D* newer = older == a ? b : a;
    Touch(PairKey{older->creationOrder(), newer->creationOrder()}, pair);
}

void PhysicsWorld::BeginContact(b2Contact* contact) { CountContact(contact, +1); }
void PhysicsWorld::EndContact(b2Contact* contact) { CountContact(contact, -1); }

// Reads the live state, which can be ahead of the callbacks: a pair counts as touching before
// AfterFixedStep has delivered its enter.
bool PhysicsWorld::IsTouching(const Collider2D* a, const Collider2D* b) const {
    PairKey key{std::min(a->creationOrder(), b->creationOrder()),
                std::max(a->creationOrder(), b->creationOrder())};
    auto it = pairs_.find(key);
    return it != pairs_.end() && (it->second.fixtureContacts > 0 || it->second.manual);
}

// Walks all pairs, and takes the other collider's layer as it is now rather than as it was when
// contact began.
bool PhysicsWorld::IsTouchingLayers(const Collider2D* c, int layerMask) const {
    for (const auto& [key, pair] : pairs_) {
        if (!(pair.fixtureContacts > 0 || pair.manual)) continue;
        ObjectId otherId;
        if (key.low == c->creationOrder())
            otherId = pair.b;
        else if (key.high == c->creationOrder())
            otherId = pair.a;
        else
            continue;
        if (Collider2D* other = ColliderById(otherId);
            other && ((layerMask >> other->gameObject()->layer) & 1))
            return true;
    }
    return false;
}

void PhysicsWorld::AfterFixedStep() {
    std::vector<PairKey> dirty;
    // Taking the list over leaves an empty one behind, so changes queued by the callbacks below
    // wait for the next call.
    dirty.swap(dirtyPairs_);
    // Gives events an order independent of Box2D's contact order, and leaves `entered` sorted for
    // the binary search below.
    std::sort(dirty.begin(), dirty.end());
    std::vector<Event> enters, stays, exits;
    std::vector<PairKey> entered;
    for (const PairKey& key : dirty) {
        auto it = pairs_.find(key);
        if (it == pairs_.end()) continue;
        Pair& p = it->second;
        p.dirty = false;
        bool touching = p.fixtureContacts > 0 || p.manual;
        if (touching) {
            // The trigger flag changed while the pair kept touching. It is reported as an exit of
            // the old kind and an enter of the new one, for example OnCollisionExit2D and
            // OnTriggerEnter2D; the enter is delivered first.
            if (p.reported && p.reportedTrigger != p.trigger) {
                exits.push_back({EventKind::Exit, p.reportedTrigger, p.a, p.b});
                p.reported = false;
            }
            if (!p.reported) {
                enters.push_back({EventKind::Enter, p.trigger, p.a, p.b});
                entered.push_back(key);
                p.reported = true;
                p.reportedTrigger = p.trigger;
            }
        } else {
            // The exit uses the kind that was reported at enter, so the two match. A pair that
            // began and ended between two calls was not reported and is dropped silently.
            if (p.reported) exits.push_back({EventKind::Exit, p.reportedTrigger, p.a, p.b});
            pairs_.erase(it);
        }
    }
    // Stay events exist for triggers only, and a pair that entered in this call gets its first one
    // in the next.
    for (const auto& [key, p] : pairs_)
        if (p.reported && p.reportedTrigger && (p.fixtureContacts > 0 || p.manual) &&
            !std::binary_search(entered.begin(), entered.end(), key))
            stays.push_back({EventKind::Stay, true, p.a, p.b});
    // Delivery starts once all lists are complete, because callbacks may change pairs_ while it
    // would still be iterated.
    for (const Event& e : enters) Deliver(e);
    for (const Event& e : stays) Deliver(e);
    for (const Event& e : exits) Deliver(e);
}

void PhysicsWorld::Deliver(const Event& e) {
    Collider2D* a = ColliderById(e.a);
    Collider2D* b = ColliderById(e.b);
    // If either collider is gone, neither side is told.
    if (!a || !b) return;
    DeliverSide(e, a, b, true);
    DeliverSide(e, b, a, false);
}

// Written from the receiver's view: the plain fields describe the other side, the "other" fields
// describe self.
void PhysicsWorld::FillCollision(Collision2D& out, Collider2D* self, Collider2D* other) const {
    out.collider = other;
    out.otherCollider = self;
    out.rigidbody = other->attachedRigidbody();
    out.otherRigidbody = self->attachedRigidbody();
    out.gameObject = other->gameObject();
    out.transform = other->transform();
    // A self falling at (0, -5) onto something at rest gives (0, 5).
    out.relativeVelocity = VelocityOf(other) - VelocityOf(self);
    out.contactCount = 0;
    // Walk the contacts of whichever side has a single body (tilemaps have one per chunk).
    auto bodyOf = [](const Collider2D* c) -> b2Body* {
        if (c->ownBody_) return c->ownBody_;
        return c->hostRb_ ? c->hostRb_->body_ : nullptr;
    };
    b2Body* body = bodyOf(other);
    if (!body) body = bodyOf(self);
    if (!body) return;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        if (!contact->IsTouching()) continue;
        Collider2D* fa = ColliderOf(contact->GetFixtureA());
        Collider2D* fb = ColliderOf(contact->GetFixtureB());
        // The stored normal points from other towards self, so a ball resting on the ground gets
        // an upward one whichever fixture Box2D calls A.
        float sign;
        if (fa == self && fb == other)
            sign = -1.0f;  // Box2D's normal points from A (self) to B
        else if (fa == other && fb == self)
            sign = 1.0f;
        else
            continue;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        for (int32 i = 0;
             i < contact->GetManifold()->pointCount && out.contactCount < Collision2D::kMaxContacts; ++i)
            out.contacts[static_cast<size_t>(out.contactCount++)] = {
                FromB2(wm.points[i]), FromB2(wm.normal) * sign, wm.separations[i]};
    }
}

void PhysicsWorld::DeliverSide(const Event& e, Collider2D* self, Collider2D* other, bool selfIsA) {
    (void)selfIsA;
    std::vector<GameObject*> receivers{self->gameObject()};
    // A collider on a child object also notifies the object holding the rigidbody. The comparison
    // prevents a double call when they are the same object.
    if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject())
        receivers.push_back(rb->gameObject());
    Collision2D collision;
    bool filled = false;
    for (GameObject* go : receivers) {
        // Copied because a callback may add or remove components, which would invalidate an
        // iterator over the live list.
        std::vector<Component*> components;
        for (const auto& c : go->components()) components.push_back(c.get());
        for (Component* c : components) {
            // Callbacks may deactivate, disable or destroy either side: check before each call.
            if (!ColliderById(e.a) || !ColliderById(e.b) || !c->isActiveAndEnabled()) continue;
            // Set before each callback so that the handlers below can name the one that threw.
            const char* what = "";
            try {
                if (e.trigger) {
                    switch (e.kind) {
                        case EventKind::Enter:
                            what = "OnTriggerEnter2D";
                            c->OnTriggerEnter2D(other);
                            break;
                        case EventKind::Stay:
                            what = "OnTriggerStay2D";
                            c->OnTriggerStay2D(other);
                            break;
                        case EventKind::Exit:
                            what = "OnTriggerExit2D";
                            c->OnTriggerExit2D(other);
                            break;
                    }
                } else {
                    // Filled at the first solid callback and reused for the remaining receivers of
                    // this side, so trigger events skip the contact walk.
                    if (!filled) {
                        FillCollision(collision, self, other);
                        // An exit can come from a change of kind while the shapes still meet, so
                        // any points found are discarded.
                        if (e.kind == EventKind::Exit) collision.contactCount = 0;
                        filled = true;
                    }
                    if (e.kind == EventKind::Enter) {
                        what = "OnCollisionEnter2D";
                        c->OnCollisionEnter2D(collision);
                    } else if (e.kind == EventKind::Exit) {
                        what = "OnCollisionExit2D";
                        c->OnCollisionExit2D(collision);
                    }
                }
            } catch (const std::exception& ex) {
                // Caught per component, so one failing callback does not stop the others.
                LogCallbackError(c, what, ex.what());
            } catch (...) {
                LogCallbackError(c, what, "unknown exception");
            }
        }
    }
}

}  // namespace engine::detail
