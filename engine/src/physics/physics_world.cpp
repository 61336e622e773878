// The physics system: its lifetime, the registry of colliders and bodies, and the fixed step.
// Contacts and queries have files of their own (physics_contacts.cpp, physics_queries.cpp).

#include "physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "physics_world_internal.h"

namespace engine::detail {

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(ToB2(Settings().gravity))) {
    // These copies start equal to the settings, so the first Sync sees a difference only if
    // something changed in between.
    gravity_ = Settings().gravity;
    matrixVersion_ = Settings().matrixVersion;
    // Box2D now calls this object back: BeginContact and EndContact for counting, ShouldCollide
    // for layers.
    world_->SetContactListener(this);
    world_->SetContactFilter(this);
    world_->SetAllowSleeping(false);  // moved transforms must always meet what they overlap
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders and bodies still registered (their World is going away) forget this world.
    for (Collider2D* c : colliders_) {
        // These objects can outlive the world, and their pointers lead into Box2D memory that is
        // freed with world_.
        c->world_ = nullptr;
        c->ownBody_ = nullptr;
        c->hostRb_ = nullptr;
        c->fixtures_.clear();
    }
    for (Rigidbody2D* rb : bodies_) {
        rb->body_ = nullptr;
        rb->world_ = nullptr;
    }
    for (TilemapCollider2D* c : regional_) c->chunks_.clear();
    // Leaves Box2D no listener to call while the members, world_ among them, are torn down.
    world_->SetContactListener(nullptr);
}

// ---------------------------------------------------------------- registry

void PhysicsWorld::AddCollider(Collider2D* c) {
    // liveIndex_ must equal the position in colliders_; RemoveCollider uses it to find the entry
    // without a search.
    c->liveIndex_ = colliders_.size();
    colliders_.push_back(c);
}

void PhysicsWorld::RemoveCollider(Collider2D* c) {
    // Keep entry order (Sync and rebuilds follow it): erase, then renumber the tail.
    size_t i = c->liveIndex_;
    // Ignores a collider that is not registered or was already removed, whose index may now belong
    // to another.
    if (i >= colliders_.size() || colliders_[i] != c) return;
    colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(i));
    // Removing B from A, B, C, D moves C to 1 and D to 2, and their indexes have to follow.
    for (; i < colliders_.size(); ++i) colliders_[i]->liveIndex_ = i;
}

b2Body* PhysicsWorld::CreateStaticBody(const Transform& t, Affine2& toBody, bool enabled) {
    Vector2 p;
    float r;
    FrameOf(t, p, r);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(p);
    def.angle = r;
    def.enabled = enabled;
    // A Box2D body has just a position and an angle, so the rest of the transform, such as scale,
    // goes into this matrix. With position (3, 0), no rotation and scale 2, local (1, 0) is world
    // (5, 0) and becomes (2, 0) in the body's frame.
    toBody = Affine2::Frame(p, r).Inverse() * Affine2::FromMatrix(t.localToWorldMatrix());
    return world_->CreateBody(&def);
}

b2FixtureDef PhysicsWorld::FixtureDefFor(const Collider2D& c) const {
    b2FixtureDef def;
    def.friction = c.friction();
    def.restitution = c.bounciness();
    def.density = c.density();
    def.isSensor = c.isTrigger();
    // Links the fixture back to its collider, which therefore has to live as long as the fixture
    // does.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    return def;
}

// Manual pairs come from ScanKinematicOverlaps and have no Box2D contact whose end would report
// the parting. Clearing the flag and queueing the pair lets AfterFixedStep send the exit, unless
// fixture contacts still hold it.
void PhysicsWorld::ForgetManualPairs(const Collider2D* c) {
    for (auto& [key, pair] : pairs_)
        if (pair.manual && (key.low == c->creationOrder() || key.high == c->creationOrder())) {
            pair.manual = false;
            Touch(key, pair);
        }
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::Sync() {
    PhysicsSettings& s = Settings();
    if (!(s.gravity == gravity_)) {
        gravity_ = s.gravity;
        world_->SetGravity(ToB2(gravity_));
    }
    for (Rigidbody2D* rb : bodies_) {
        Transform* t = rb->transform();
        // A transform unchanged since the last copy is skipped, so its body is not set back
        // needlessly.
        if (t->version() == rb->syncedVersion_) continue;
        Vector2 p;
        float r;
        FrameOf(*t, p, r);
        rb->body_->SetTransform(ToB2(p), r);
        rb->syncedVersion_ = t->version();
    }
    // Goes by index and reads the size anew each time, which still works if the vector grows
    // during the loop.
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->Sync(*this);
    if (s.matrixVersion != matrixVersion_) {
        matrixVersion_ = s.matrixVersion;
        // Existing contacts were allowed under the old masks; Refilter makes Box2D ask
        // ShouldCollide about them again.
        for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
    // Comes after the bodies have moved, so tiles are activated around their new places, and
    // before the flush, which then covers the new fixtures.
    ActivateAroundBodies();
    FlushNewProxies();
}

void PhysicsWorld::FlushNewProxies() {
    // During a step Box2D is working on its contact list, so searching for new contacts has to
    // wait.
    if (stepping_) return;
    // FindNewContacts is what every step starts with; the world is not const, only the accessor.
    const_cast<b2ContactManager&>(world_->GetContactManager()).FindNewContacts();
}

void PhysicsWorld::ActivateRegion(b2AABB box, int layerMask) {
    for (TilemapCollider2D* c : regional_)
        if ((layerMask >> c->gameObject()->layer) & 1)
            c->Activate(box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y);
}

void PhysicsWorld::ActivateAroundBodies() {
    if (regional_.empty()) return;
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        // Static and disabled bodies do not move into tiles, so they need none activated around
        // them.
        if (!body->IsEnabled() || body->GetType() == b2_staticBody) continue;
        b2AABB box;
        // Starting from the body's position gives a usable box even when it has no fixtures yet.
        box.lowerBound = box.upperBound = body->GetPosition();
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
                box.Combine(f->GetAABB(child));
        // Reach a little beyond what the body can cover in a few steps.
        float margin = 1.0f + body->GetLinearVelocity().Length() * 0.1f;
        // At speed 20 the margin is 1 + 20 * 0.1 = 3 units on each side.
        box.lowerBound -= b2Vec2(margin, margin);
        box.upperBound += b2Vec2(margin, margin);
        ActivateRegion(box, Physics2D::kAllLayers);
    }
}

// Contacts are counted and queued here, but no enter, stay or exit callback is called;
// AfterFixedStep does that and must run afterwards.
void PhysicsWorld::FixedStep(float dt) {
    Sync();
    PreStep(dt);
    stepping_ = true;
    world_->Step(dt, Physics2D::velocityIterations, Physics2D::positionIterations);
    stepping_ = false;
    PostStep();
    // Runs after the step so that overlaps are judged at the bodies' new positions.
    ScanKinematicOverlaps();
}

void PhysicsWorld::OnSceneUnload() {
    // Objects of the old scene are about to go: nothing of theirs is delivered any more.
    for (auto& [key, pair] : pairs_) pair.dirty = false;
    // Flags and list are cleared together: a pair still marked dirty but missing from the list
    // would be refused by Touch from then on.
    dirtyPairs_.clear();
}

// Box2D never makes contacts between two non-dynamic bodies, but a kinematic body's trigger
// overlaps with static and kinematic colliders must still be reported.
void PhysicsWorld::ScanKinematicOverlaps() {
    std::vector<PairKey> overlapping;
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled()) continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            Collider2D* mine = ColliderOf(f);
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                FixtureQuery query;
                world_->QueryAABB(&query, f->GetAABB(child));
                for (b2Fixture* g : query.found) {
                    b2Body* other = g->GetBody();
                    // Pairs with a dynamic body get real Box2D contacts and are counted by
                    // CountContact.
                    if (other == body || other->GetType() == b2_dynamicBody || !other->IsEnabled()) continue;
                    Collider2D* theirs = ColliderOf(g);
                    // At least one side must be a trigger; two solid non-dynamic colliders report
                    // nothing.
                    if (!mine || !theirs || !(mine->isTrigger() || theirs->isTrigger())) continue;
                    if (!ShouldCollide(f, g)) continue;
                    bool touching = false;
                    for (int32 gc = 0; gc < g->GetShape()->GetChildCount() && !touching; ++gc)
                        touching = b2TestOverlap(f->GetShape(), child, g->GetShape(), gc,
                                                 body->GetTransform(), other->GetTransform());
                    if (!touching) continue;
                    PairKey key{std::min(mine->creationOrder(), theirs->creationOrder()),
                                std::max(mine->creationOrder(), theirs->creationOrder())};
                    Pair& pair = PairFor(mine, theirs);
                    pair.trigger = true;
                    // The same key can be added several times, once per overlapping fixture or
                    // child; the binary search below does not mind.
                    overlapping.push_back(key);
                }
            }
        }
    }
    std::sort(overlapping.begin(), overlapping.end());
    // All pairs are visited, not just those found above, because one that stopped overlapping
    // shows up only by its absence. Only a change is queued, so a lasting overlap does not enter
    // again.
    for (auto& [key, pair] : pairs_) {
        bool now = std::binary_search(overlapping.begin(), overlapping.end(), key);
        if (now != pair.manual) {
            pair.manual = now;
            Touch(key, pair);
        }
    }
}

}  // namespace engine::detail
