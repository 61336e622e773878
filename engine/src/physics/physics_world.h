#pragma once
// The physics system behind Physics2D, Rigidbody2D and the colliders (internal).

#include <box2d/box2d.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "engine/physics.h"
#include "engine/tilemap_collider.h"
#include "engine/world.h"

namespace engine::detail {

// A 2D affine map: p' = [a b; c d] p + t.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;
    Vector2 t;

    Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + t.x, c * p.x + d * p.y + t.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    // The largest stretch of a unit length (for circle radii).
    float MaxScale() const;
    bool operator==(const Affine2&) const = default;

    static Affine2 FromMatrix(const Matrix4x4& m) {
        return {m(0, 0), m(0, 1), m(1, 0), m(1, 1), {m(0, 3), m(1, 3)}};
    }
    // The rigid part of a world matrix: translation and the rotation of its x axis.
    static Affine2 Frame(Vector2 position, float radians);
};

// Position and angle (radians) of a transform's rigid frame: its world position and its world
// rotation about Z (mirroring scales stay in the shapes, never in the body's angle).
void FrameOf(const Transform& t, Vector2& position, float& radians);

// Creates fixtures on `body` from shapes given in a collider's local space.
class ShapeSink {
   public:
    ShapeSink(b2Body* body, const b2FixtureDef& def, const Affine2& toBody, std::vector<b2Fixture*>* out)
        : body_(body), def_(def), toBody_(toBody), out_(out) {}

    void AddCircle(Vector2 center, float radius);
    void AddBox(Vector2 center, Vector2 size);
    // A convex quad given by its corners in order (any winding).
    void AddQuad(const std::array<Vector2, 4>& corners);
    void AddEdge(Vector2 a, Vector2 b);
    size_t count() const { return count_; }

   private:
    void Add(const b2Shape& shape);
    b2Body* body_;
    b2FixtureDef def_;
    Affine2 toBody_;
    std::vector<b2Fixture*>* out_;
    size_t count_ = 0;
};

inline Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}
inline Rigidbody2D* BodyOwner(b2Body* b) { return reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer); }

class PhysicsWorld final : public EngineSystem, public b2ContactListener, public b2ContactFilter {
   public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    b2World& world() { return *world_; }

    // ---- EngineSystem
    void FixedStep(float dt) override;
    void AfterFixedStep() override;
    void OnSceneUnload() override;

    // Brings bodies and shapes up to date with transforms and settings (before steps and queries).
    void Sync();

    // ---- registry
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);
    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb);
    b2Body* CreateStaticBody(const Transform& t, Affine2& toBody, bool enabled = true);
    void AddRegional(TilemapCollider2D* c) { regional_.push_back(c); }
    void RemoveRegional(TilemapCollider2D* c) { std::erase(regional_, c); }
    // Brings the regional shapes (tilemap chunks) overlapping a box on `layerMask` into the broad
    // phase.
    void ActivateRegion(b2AABB box, int layerMask);
    b2FixtureDef FixtureDefFor(const Collider2D& c) const;
    void ApplyMass(Rigidbody2D& rb);
    // A collider's shapes are gone (contacts already ended through Box2D).
    void ForgetManualPairs(const Collider2D* c);

    // ---- queries
    bool Accepts(const Collider2D* c, int layerMask) const;
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask);
    std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask);
    RaycastHit2D RayIntersection(Vector3 origin, Vector3 direction, float distance, int layerMask);
    std::vector<Collider2D*> OverlapPoint(Vector2 point, int layerMask, const Collider2D* only = nullptr);
    std::vector<Collider2D*> OverlapCircle(Vector2 center, float radius, int layerMask);
    bool IsTouching(const Collider2D* a, const Collider2D* b) const;
    bool IsTouchingLayers(const Collider2D* c, int layerMask) const;

    // ---- Box2D callbacks (during the step and during body / fixture destruction)
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

   private:
    struct PairKey {
        uint64_t low, high;  // collider creation orders
        constexpr auto operator<=>(const PairKey&) const = default;
    };
    struct Pair {
        ObjectId a, b;  // a: the older collider
        int fixtureContacts = 0;
        bool manual = false;  // a kinematic trigger overlap found by ScanKinematicOverlaps
        bool trigger = false;
        bool reported = false;  // a begin was delivered and no end yet
        bool reportedTrigger = false;
        bool dirty = false;
    };
    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        bool trigger;
        ObjectId a, b;
    };

    Pair& PairFor(Collider2D* x, Collider2D* y);
    void Touch(const PairKey& key, Pair& pair);
    void CountContact(b2Contact* contact, int delta);
    void ScanKinematicOverlaps();
    void ActivateAroundBodies();
    // Outside a step, lets the broad phase pair up proxies made since the last step, so that it
    // never holds many of them (Box2D forgets a destroyed proxy by a scan of that list).
    void FlushNewProxies();
    // The colliders containing a point, oldest first (no Sync).
    std::vector<Collider2D*> Containing(Vector2 point, int layerMask, const Collider2D* only);
    void PreStep(float dt);
    void PostStep();
    void Deliver(const Event& e);
    void DeliverSide(const Event& e, Collider2D* self, Collider2D* other, bool selfIsA);
    void FillCollision(Collision2D& out, Collider2D* self, Collider2D* other) const;

    std::unique_ptr<b2World> world_;
    std::vector<Collider2D*> colliders_;  // live colliders, in entry order
    std::vector<Rigidbody2D*> bodies_;
    std::vector<TilemapCollider2D*> regional_;
    std::map<PairKey, Pair> pairs_;
    std::vector<PairKey> dirtyPairs_;
    Vector2 gravity_;
    uint64_t matrixVersion_ = 0;
    bool stepping_ = false;
};

// Settings shared by every world (the layer table lives in one place).
struct PhysicsSettings {
    std::array<std::string, Physics2D::kLayerCount> names;
    std::array<uint32_t, Physics2D::kLayerCount> collisionMasks;
    Vector2 gravity = Physics2D::kDefaultGravity;
    uint64_t matrixVersion = 1;
    PhysicsSettings();
    void Reset();
};
PhysicsSettings& Settings();
inline bool LayersCollide(int a, int b) {
    if (a < 0 || a >= Physics2D::kLayerCount || b < 0 || b >= Physics2D::kLayerCount) return true;
    return (Settings().collisionMasks[static_cast<size_t>(a)] >> b) & 1u;
}
PhysicsWorld& CurrentPhysics();

}  // namespace engine::detail
