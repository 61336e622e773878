#include "physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine::detail {

namespace {

constexpr float kMaxRayLength = 1.0e6f;

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

Collider2D* ColliderById(ObjectId id) { return static_cast<Collider2D*>(LookupObject(id)); }

bool Older(const Collider2D* x, const Collider2D* y) { return x->creationOrder() < y->creationOrder(); }

Vector2 VelocityOf(const Collider2D* c) {
    Rigidbody2D* rb = c->attachedRigidbody();
    return rb ? rb->velocity() : Vector2{};
}

// Gathers the fixtures whose AABB overlaps a box.
class FixtureQuery : public b2QueryCallback {
   public:
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* fixture) override {
        found.push_back(fixture);
        return true;
    }
};

// Gathers, per collider, the nearest crossing of a ray.
class RayQuery : public b2RayCastCallback {
   public:
    RayQuery(const PhysicsWorld& world, int mask) : world_(world), mask_(mask) {}
    struct Hit {
        Collider2D* collider;
        Vector2 point, normal;
        float fraction;
    };
    std::vector<Hit> hits;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        Collider2D* c = ColliderOf(fixture);
        if (!c || !world_.Accepts(c, mask_)) return -1.0f;  // ignore this fixture
        for (Hit& h : hits)
            if (h.collider == c) {
                if (fraction < h.fraction) h = {c, FromB2(point), FromB2(normal), fraction};
                return 1.0f;
            }
        hits.push_back({c, FromB2(point), FromB2(normal), fraction});
        return 1.0f;  // keep going: every crossing is wanted (RaycastAll, ties by creation order)
    }

   private:
    const PhysicsWorld& world_;
    int mask_;
};

b2AABB BoxAround(Vector2 p, float r) {
    b2AABB box;
    box.lowerBound = {p.x - r, p.y - r};
    box.upperBound = {p.x + r, p.y + r};
    return box;
}

bool FixtureContains(b2Fixture* f, Vector2 p) { return f->TestPoint(ToB2(p)); }

void LogCallbackError(const Component* c, const char* what, const char* message) {
    Log::Error(std::string("Exception in ") + c->TypeName() + "." + what + " on '" +
               (c->gameObject() ? c->gameObject()->name : std::string("?")) + "': " + message);
}

}  // namespace

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(ToB2(Settings().gravity))) {
    gravity_ = Settings().gravity;
    matrixVersion_ = Settings().matrixVersion;
    world_->SetContactListener(this);
    world_->SetContactFilter(this);
    world_->SetAllowSleeping(false);  // moved transforms must always meet what they overlap
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders and bodies still registered (their World is going away) forget this world.
    for (Collider2D* c : colliders_) {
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
    world_->SetContactListener(nullptr);
}

// ---------------------------------------------------------------- registry

void PhysicsWorld::AddCollider(Collider2D* c) {
    c->liveIndex_ = colliders_.size();
    colliders_.push_back(c);
}

void PhysicsWorld::RemoveCollider(Collider2D* c) {
    // Keep entry order (Sync and rebuilds follow it): erase, then renumber the tail.
    size_t i = c->liveIndex_;
    if (i >= colliders_.size() || colliders_[i] != c) return;
    colliders_.erase(colliders_.begin() + static_cast<std::ptrdiff_t>(i));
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
    toBody = Affine2::Frame(p, r).Inverse() * Affine2::FromMatrix(t.localToWorldMatrix());
    return world_->CreateBody(&def);
}

b2FixtureDef PhysicsWorld::FixtureDefFor(const Collider2D& c) const {
    b2FixtureDef def;
    def.friction = c.friction();
    def.restitution = c.bounciness();
    def.density = c.density();
    def.isSensor = c.isTrigger();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    return def;
}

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
        if (t->version() == rb->syncedVersion_) continue;
        Vector2 p;
        float r;
        FrameOf(*t, p, r);
        rb->body_->SetTransform(ToB2(p), r);
        rb->syncedVersion_ = t->version();
    }
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->Sync(*this);
    if (s.matrixVersion != matrixVersion_) {
        matrixVersion_ = s.matrixVersion;
        for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
    ActivateAroundBodies();
    FlushNewProxies();
}

void PhysicsWorld::FlushNewProxies() {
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
        if (!body->IsEnabled() || body->GetType() == b2_staticBody) continue;
        b2AABB box;
        box.lowerBound = box.upperBound = body->GetPosition();
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
                box.Combine(f->GetAABB(child));
        // Reach a little beyond what the body can cover in a few steps.
        float margin = 1.0f + body->GetLinearVelocity().Length() * 0.1f;
        box.lowerBound -= b2Vec2(margin, margin);
        box.upperBound += b2Vec2(margin, margin);
        ActivateRegion(box, Physics2D::kAllLayers);
    }
}

void PhysicsWorld::FixedStep(float dt) {
    Sync();
    PreStep(dt);
    stepping_ = true;
    world_->Step(dt, Physics2D::velocityIterations, Physics2D::positionIterations);
    stepping_ = false;
    PostStep();
    ScanKinematicOverlaps();
}

void PhysicsWorld::OnSceneUnload() {
    // Objects of the old scene are about to go: nothing of theirs is delivered any more.
    for (auto& [key, pair] : pairs_) pair.dirty = false;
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
                    if (other == body || other->GetType() == b2_dynamicBody || !other->IsEnabled()) continue;
                    Collider2D* theirs = ColliderOf(g);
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
                    overlapping.push_back(key);
                }
            }
        }
    }
    std::sort(overlapping.begin(), overlapping.end());
    for (auto& [key, pair] : pairs_) {
        bool now = std::binary_search(overlapping.begin(), overlapping.end(), key);
        if (now != pair.manual) {
            pair.manual = now;
            Touch(key, pair);
        }
    }
}

// ---------------------------------------------------------------- contacts

bool PhysicsWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    Collider2D* ca = ColliderOf(a);
    Collider2D* cb = ColliderOf(b);
    if (!ca || !cb) return true;
    return LayersCollide(ca->gameObject()->layer, cb->gameObject()->layer);
}

PhysicsWorld::Pair& PhysicsWorld::PairFor(Collider2D* x, Collider2D* y) {
    if (Older(y, x)) std::swap(x, y);
    auto [it, inserted] = pairs_.try_emplace(PairKey{x->creationOrder(), y->creationOrder()});
    if (inserted) {
        it->second.a = x->GetInstanceId();
        it->second.b = y->GetInstanceId();
    }
    return it->second;
}

void PhysicsWorld::Touch(const PairKey& key, Pair& pair) {
    if (pair.dirty) return;
    pair.dirty = true;
    dirtyPairs_.push_back(key);
}

void PhysicsWorld::CountContact(b2Contact* contact, int delta) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b || a == b) return;
    Pair& pair = PairFor(a, b);
    pair.fixtureContacts = std::max(0, pair.fixtureContacts + delta);
    if (delta > 0) pair.trigger = a->isTrigger() || b->isTrigger();
    const Collider2D* older = Older(a, b) ? a : b;
    const Collider2D* newer = older == a ? b : a;
    Touch(PairKey{older->creationOrder(), newer->creationOrder()}, pair);
}

void PhysicsWorld::BeginContact(b2Contact* contact) { CountContact(contact, +1); }
void PhysicsWorld::EndContact(b2Contact* contact) { CountContact(contact, -1); }

bool PhysicsWorld::IsTouching(const Collider2D* a, const Collider2D* b) const {
    PairKey key{std::min(a->creationOrder(), b->creationOrder()),
                std::max(a->creationOrder(), b->creationOrder())};
    auto it = pairs_.find(key);
    return it != pairs_.end() && (it->second.fixtureContacts > 0 || it->second.manual);
}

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
    dirty.swap(dirtyPairs_);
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
            if (p.reported) exits.push_back({EventKind::Exit, p.reportedTrigger, p.a, p.b});
            pairs_.erase(it);
        }
    }
    for (const auto& [key, p] : pairs_)
        if (p.reported && p.reportedTrigger && (p.fixtureContacts > 0 || p.manual) &&
            !std::binary_search(entered.begin(), entered.end(), key))
            stays.push_back({EventKind::Stay, true, p.a, p.b});
    for (const Event& e : enters) Deliver(e);
    for (const Event& e : stays) Deliver(e);
    for (const Event& e : exits) Deliver(e);
}

void PhysicsWorld::Deliver(const Event& e) {
    Collider2D* a = ColliderById(e.a);
    Collider2D* b = ColliderById(e.b);
    if (!a || !b) return;
    DeliverSide(e, a, b, true);
    DeliverSide(e, b, a, false);
}

void PhysicsWorld::FillCollision(Collision2D& out, Collider2D* self, Collider2D* other) const {
    out.collider = other;
    out.otherCollider = self;
    out.rigidbody = other->attachedRigidbody();
    out.otherRigidbody = self->attachedRigidbody();
    out.gameObject = other->gameObject();
    out.transform = other->transform();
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
    if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject())
        receivers.push_back(rb->gameObject());
    Collision2D collision;
    bool filled = false;
    for (GameObject* go : receivers) {
        std::vector<Component*> components;
        for (const auto& c : go->components()) components.push_back(c.get());
        for (Component* c : components) {
            // Callbacks may deactivate, disable or destroy either side: check before each call.
            if (!ColliderById(e.a) || !ColliderById(e.b) || !c->isActiveAndEnabled()) continue;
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
                    if (!filled) {
                        FillCollision(collision, self, other);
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
                LogCallbackError(c, what, ex.what());
            } catch (...) {
                LogCallbackError(c, what, "unknown exception");
            }
        }
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Accepts(const Collider2D* c, int layerMask) const {
    if (!c->inWorld()) return false;
    if (c->isTrigger() && !Physics2D::queriesHitTriggers) return false;
    int layer = c->gameObject()->layer;
    return layer >= 0 && layer < Physics2D::kLayerCount && ((layerMask >> layer) & 1);
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                   int layerMask) {
    Sync();
    std::vector<RaycastHit2D> out;
    float len = direction.magnitude();
    if (!(len > 1e-6f) || !(distance >= 0.0f)) return out;
    Vector2 d = direction / len;
    float length = std::min(distance, kMaxRayLength);
    RayQuery query(*this, layerMask);
    Vector2 end = origin + d * length;
    b2AABB reach;
    reach.lowerBound = {std::min(origin.x, end.x) - 1e-3f, std::min(origin.y, end.y) - 1e-3f};
    reach.upperBound = {std::max(origin.x, end.x) + 1e-3f, std::max(origin.y, end.y) + 1e-3f};
    ActivateRegion(reach, layerMask);
    FlushNewProxies();
    if (length > 0.0f) world_->RayCast(&query, ToB2(origin), ToB2(end));
    if (Physics2D::queriesStartInColliders) {
        for (Collider2D* c : Containing(origin, layerMask, nullptr)) {
            auto it = std::find_if(query.hits.begin(), query.hits.end(),
                                   [c](const auto& h) { return h.collider == c; });
            if (it == query.hits.end())
                query.hits.push_back({c, origin, -d, 0.0f});
            else
                *it = {c, origin, -d, 0.0f};
        }
    }
    std::sort(query.hits.begin(), query.hits.end(), [](const auto& x, const auto& y) {
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return Older(x.collider, y.collider);
    });
    for (const auto& h : query.hits) {
        RaycastHit2D hit;
        hit.collider = h.collider;
        hit.point = h.point;
        hit.normal = h.normal;
        hit.distance = h.fraction * length;
        hit.fraction = distance > 0.0f && std::isfinite(distance) ? hit.distance / distance : h.fraction;
        out.push_back(hit);
    }
    return out;
}

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto all = RaycastAll(origin, direction, distance, layerMask);
    return all.empty() ? RaycastHit2D{} : all.front();
}

RaycastHit2D PhysicsWorld::RayIntersection(Vector3 origin, Vector3 direction, float distance, int layerMask) {
    Sync();
    float len = direction.magnitude();
    if (!(len > 1e-6f) || !(distance >= 0.0f)) return {};
    Vector3 d = direction / len;
    float length = std::min(distance, kMaxRayLength);
    if (std::fabs(d.z) < 1e-6f) {
        RaycastHit2D hit = Raycast(origin.xy(), d.xy(), length, layerMask);
        return hit;
    }
    Vector2 p0 = origin.xy(), p1 = (origin + d * length).xy();
    b2AABB box;
    box.lowerBound = {std::min(p0.x, p1.x) - 1e-3f, std::min(p0.y, p1.y) - 1e-3f};
    box.upperBound = {std::max(p0.x, p1.x) + 1e-3f, std::max(p0.y, p1.y) + 1e-3f};
    ActivateRegion(box, layerMask);
    FlushNewProxies();
    FixtureQuery query;
    world_->QueryAABB(&query, box);
    Collider2D* best = nullptr;
    float bestT = 0.0f;
    Vector2 bestPoint;
    for (b2Fixture* f : query.found) {
        Collider2D* c = ColliderOf(f);
        if (!c || !Accepts(c, layerMask)) continue;
        float t = (c->transform()->position().z - origin.z) / d.z;
        if (t < 0.0f || t > length) continue;
        Vector2 p = (origin + d * t).xy();
        if (!FixtureContains(f, p)) continue;
        if (!best || t < bestT || (t == bestT && Older(c, best))) {
            best = c;
            bestT = t;
            bestPoint = p;
        }
    }
    if (!best) return {};
    RaycastHit2D hit;
    hit.collider = best;
    hit.point = bestPoint;
    hit.normal = Vector2{-d.x, -d.y}.normalized();
    hit.distance = bestT;
    hit.fraction = length > 0.0f ? bestT / length : 0.0f;
    return hit;
}

std::vector<Collider2D*> PhysicsWorld::OverlapPoint(Vector2 point, int layerMask, const Collider2D* only) {
    Sync();
    return Containing(point, layerMask, only);
}

std::vector<Collider2D*> PhysicsWorld::Containing(Vector2 point, int layerMask, const Collider2D* only) {
    FixtureQuery query;
    ActivateRegion(BoxAround(point, 1e-4f), only ? Physics2D::kAllLayers : layerMask);
    FlushNewProxies();
    world_->QueryAABB(&query, BoxAround(point, 1e-4f));
    std::vector<Collider2D*> out;
    for (b2Fixture* f : query.found) {
        Collider2D* c = ColliderOf(f);
        if (!c || (only && c != only) || (!only && !Accepts(c, layerMask))) continue;
        if (std::find(out.begin(), out.end(), c) != out.end() || !FixtureContains(f, point)) continue;
        out.push_back(c);
    }
    std::sort(out.begin(), out.end(), Older);
    return out;
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircle(Vector2 center, float radius, int layerMask) {
    Sync();
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    circle.m_radius = std::max(radius, 1e-4f);
    b2Transform identity;
    identity.SetIdentity();
    FixtureQuery query;
    ActivateRegion(BoxAround(center, circle.m_radius), layerMask);
    FlushNewProxies();
    world_->QueryAABB(&query, BoxAround(center, circle.m_radius));
    std::vector<Collider2D*> out;
    for (b2Fixture* f : query.found) {
        Collider2D* c = ColliderOf(f);
        if (!c || !Accepts(c, layerMask) || std::find(out.begin(), out.end(), c) != out.end()) continue;
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child)
            if (b2TestOverlap(&circle, 0, f->GetShape(), child, identity, f->GetBody()->GetTransform())) {
                out.push_back(c);
                break;
            }
    }
    std::sort(out.begin(), out.end(), Older);
    return out;
}

}  // namespace engine::detail
