#pragma once
// 2D physics: rigid bodies, colliders, named layers, ray queries and contact callbacks.
//
// Box2D simulates the bodies. Every fixed step (after all FixedUpdate calls) the physics system
// 1. pushes transforms that game code moved since the last step into their bodies (a body whose
//    motion is frozen but whose transform is moved every step still touches what it overlaps),
// 2. steps the world and writes the moved bodies' positions back to their transforms,
// 3. delivers the contacts that began or ended since the last delivery, in this order: all
//    begins, then trigger stays, then all ends; within each group by the creation order of the
//    two colliders (the older collider's side first). A trigger overlap reports a stay on every
//    step after its begin for as long as it lasts.
// A callback goes to the components of the collider's object and, when the collider hangs below
// its rigid body's object, to the components of that object too. Before each call both colliders
// must still exist and the receiving component must be active and enabled, so destroying or
// deactivating objects inside a callback is safe. Deactivating or disabling a collider ends its
// open contacts (the other side still hears the end); a begin and an end of the same pair between
// two deliveries cancel out.
//
// Only colliders that are enabled on objects active in the hierarchy exist in the physics world;
// templates never collide. A collider without a rigid body above it is static. As in the usual
// 2D rules, two bodies that are both static never touch; a kinematic body reports trigger
// overlaps with static and kinematic colliders but no solid contacts with them.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

class b2Body;
class b2Fixture;

namespace engine {

class GameObject;
class Transform;
class Collider2D;
class Rigidbody2D;
namespace detail {
class PhysicsWorld;
class ShapeSink;
}  // namespace detail

// ---------------------------------------------------------------- layers

// A bit set of the 32 layers. Converts to and from int like the masks the queries take.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}          // NOLINT: masks are ints in game code
    constexpr operator int() const { return value; }  // NOLINT

    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Every layer except the named ones ("all layers except ...").
    static int AllExcept(std::initializer_list<std::string_view> names);
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
};

// ---------------------------------------------------------------- query results

// The result of a ray query. Reads as false when nothing was hit. The collider is held by a weak
// reference, so a hit kept across steps reads as empty once that collider is destroyed.
struct RaycastHit2D {
    Ref<Collider2D> collider;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;  // from the origin along the ray
    float fraction = 0.0f;  // distance / the query's length

    explicit operator bool() const { return static_cast<bool>(collider); }
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody2D* rigidbody() const;
};

struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;  // points from the other collider towards the receiving one
    float separation = 0.0f;
};

// What a collision callback is told. Transient: valid during the call only.
struct Collision2D {
    static constexpr int kMaxContacts = 4;

    Collider2D* collider = nullptr;       // the other object's collider
    Collider2D* otherCollider = nullptr;  // the receiving object's collider
    Rigidbody2D* rigidbody = nullptr;     // the other collider's body (nullptr when static)
    Rigidbody2D* otherRigidbody = nullptr;
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;
    Vector2 relativeVelocity;  // other body's velocity minus the receiving one's
    int contactCount = 0;      // 0 for ends
    std::array<ContactPoint2D, kMaxContacts> contacts{};

    const ContactPoint2D& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

// ---------------------------------------------------------------- world settings and queries

class Physics2D {
   public:
    static constexpr int kLayerCount = 32;
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kAllLayers = -1;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The world's gravity points to -x: the levels run upwards and gravity pulls sideways.
    static constexpr Vector2 kDefaultGravity{-9.81f, 0.0f};

    // Queries also report trigger colliders (true by default).
    static inline bool queriesHitTriggers = true;
    // A ray that starts inside a collider hits it at its origin with fraction 0 and the normal
    // against the ray (true by default). Edge colliders have no inside.
    static inline bool queriesStartInColliders = true;
    static inline int velocityIterations = 8;
    static inline int positionIterations = 3;

    static Vector2 gravity();
    static void SetGravity(Vector2 value);

    // The named layer table and its collision matrix (one table for the whole game). Defaults:
    // 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI", 6 "Player",
    // 7 "Platforms", 8 "PlayerKillers", 9 "ReflectiveStuff", 10 "LeftWallCollider",
    // 11 "Mode6Line"; every layer collides with every layer.
    static void SetLayerName(int layer, std::string name);
    static const std::string& LayerToName(int layer);  // "" for unnamed or out-of-range layers
    static int NameToLayer(std::string_view name);     // -1 for unknown names
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // The layers that `layer` collides with.
    static int GetLayerCollisionMask(int layer);
    static void SetLayerCollisionMask(int layer, int mask);
    // Back to the default names, a full matrix, default gravity and query switches (tests).
    static void ResetSettings();

    // The nearest collider on `layerMask` that the ray from `origin` along `direction` crosses
    // within `distance` (ties by collider creation order), or an empty hit. A zero direction hits
    // nothing.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                int layerMask = kDefaultRaycastLayers);
    // Every collider crossed, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                                int layerMask = kDefaultRaycastLayers);
    // Picking: the nearest collider that a 3D ray (e.g. from the camera through the pointer)
    // meets where it crosses the plane of the collider's object (its transform's z), within
    // `distance` along the ray. `distance` of the hit is measured along the 3D ray.
    static RaycastHit2D GetRayIntersection(Vector3 origin, Vector3 direction, float distance = kInfinity,
                                           int layerMask = kDefaultRaycastLayers);
    // The oldest collider containing the point / overlapping the circle, or nullptr.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = kDefaultRaycastLayers);
    static Collider2D* OverlapCircle(Vector2 center, float radius, int layerMask = kDefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius,
                                                     int layerMask = kDefaultRaycastLayers);
    // Brings the physics world up to date with moved transforms and changed colliders without
    // stepping (queries do this themselves).
    static void SyncTransforms();
};

// ---------------------------------------------------------------- rigid bodies

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

enum class RigidbodyConstraints2D : uint8_t {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (set & flag) == flag && flag != RigidbodyConstraints2D::None;
}

enum class ForceMode2D { Force, Impulse };

// A body moved by the simulation. Colliders on this object and on descendants without a body of
// their own move with it. Settings may be changed at any time, also while the body is not in the
// world (inactive object); they apply when it enters. Angles are degrees.
class Rigidbody2D : public Component {
    ENGINE_COMPONENT(Rigidbody2D)
   public:
    Rigidbody2D() = default;
    // A copy carries the settings and the velocity, never the simulated body.
    Rigidbody2D(const Rigidbody2D& other);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return settings_.type; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return settings_.type == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic) {
        SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }

    // Frozen axes keep their position (and rotation) against forces, gravity and contacts; moving
    // the transform still moves the body.
    RigidbodyConstraints2D constraints() const { return settings_.constraints; }
    void SetConstraints(RigidbodyConstraints2D constraints);
    bool freezeRotation() const {
        return HasFlag(settings_.constraints, RigidbodyConstraints2D::FreezeRotation);
    }

    // Multiplies the world's gravity for this body (negative reverses it).
    float gravityScale() const { return settings_.gravityScale; }
    void SetGravityScale(float scale);
    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    float mass() const { return settings_.mass; }
    void SetMass(float mass);
    float drag() const { return settings_.drag; }
    void SetDrag(float drag);
    float angularDrag() const { return settings_.angularDrag; }
    void SetAngularDrag(float drag);
    // A body that is not simulated takes no part in the world (no contacts, no motion).
    bool simulated() const { return settings_.simulated; }
    void SetSimulated(bool value);

    Vector2 position() const;
    float rotation() const;
    // Moves the body to `target` over the next step (by velocity for kinematic bodies, so that it
    // sweeps through what lies between).
    void MovePosition(Vector2 target);
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // True while the body takes part in the world (enabled on an active object).
    bool inWorld() const { return body_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

   private:
    friend class detail::PhysicsWorld;
    friend class Collider2D;
    struct Settings {
        RigidbodyType2D type = RigidbodyType2D::Dynamic;
        RigidbodyConstraints2D constraints = RigidbodyConstraints2D::None;
        float gravityScale = 1.0f;
        float mass = 1.0f;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        bool simulated = true;
        Vector2 velocity;  // while not in the world
        float angularVelocity = 0.0f;
    };
    Settings settings_;
    b2Body* body_ = nullptr;
    detail::PhysicsWorld* world_ = nullptr;
    unsigned long long syncedVersion_ = 0;
    Vector2 frozenPosition_;
    float frozenAngle_ = 0.0f;
    bool hasMoveTarget_ = false;
    Vector2 moveTarget_;
};

// ---------------------------------------------------------------- colliders

// The base of every collider. Shape settings may be changed at any time; the shape is rebuilt
// before the next step or query.
class Collider2D : public Component {
   public:
    Collider2D();
    // A copy carries the settings only; it gets its own shapes when it enters the world.
    Collider2D(const Collider2D& other);
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 value);
    float friction() const { return friction_; }
    void SetFriction(float value);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float value);
    float density() const { return density_; }
    void SetDensity(float value);

    // The body this collider moves with, or nullptr when it is static.
    Rigidbody2D* attachedRigidbody() const { return hostRb_; }
    // True while this collider takes part in the world.
    bool inWorld() const { return world_ != nullptr; }
    bool OverlapPoint(Vector2 point) const;
    bool IsTouching(const Collider2D* other) const;
    bool IsTouchingLayers(int layerMask = Physics2D::kAllLayers) const;
    // The order colliders were made in; contact delivery and query ties follow it.
    uint64_t creationOrder() const { return serial_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

   protected:
    // Adds the shapes in this object's local space (offset included, before scale).
    virtual void AddShapes(detail::ShapeSink& sink) const = 0;
    // Marks the shapes for a rebuild before the next step or query.
    void MarkShapeDirty() { shapeDirty_ = true; }
    // Shapes of a collider with many parts (tilemaps) are managed by the collider itself.
    virtual void Build(detail::PhysicsWorld& world);
    virtual void Teardown(detail::PhysicsWorld& world);
    // Called before every step and query while in the world.
    virtual void Sync(detail::PhysicsWorld& world);

   private:
    friend class detail::PhysicsWorld;
    friend class Rigidbody2D;
    friend class TilemapCollider2D;
    void Enter();
    void Leave();

    bool isTrigger_ = false;
    Vector2 offset_;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    float density_ = 1.0f;
    uint64_t serial_ = 0;
    detail::PhysicsWorld* world_ = nullptr;
    Rigidbody2D* hostRb_ = nullptr;
    b2Body* ownBody_ = nullptr;  // the static body of a collider without a rigid body
    std::vector<b2Fixture*> fixtures_;
    bool shapeDirty_ = false;
    int builtLayer_ = 0;
    unsigned long long syncedVersion_ = 0;
    Vector3 builtScale_{1, 1, 1};
    std::array<float, 6> builtPlacement_{};  // shape-to-body map the shapes were built with
    size_t liveIndex_ = 0;                   // position in the world's list of live colliders
};

class CircleCollider2D : public Collider2D {
    ENGINE_COMPONENT(CircleCollider2D)
   public:
    float radius() const { return radius_; }
    void SetRadius(float value);

   protected:
    void AddShapes(detail::ShapeSink& sink) const override;

   private:
    float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
    ENGINE_COMPONENT(BoxCollider2D)
   public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 value);

   protected:
    void AddShapes(detail::ShapeSink& sink) const override;

   private:
    Vector2 size_{1, 1};
};

// A chain of two-sided segments through `points` (local space, offset added).
class EdgeCollider2D : public Collider2D {
    ENGINE_COMPONENT(EdgeCollider2D)
   public:
    EdgeCollider2D();
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);
    int pointCount() const { return static_cast<int>(points_.size()); }

   protected:
    void AddShapes(detail::ShapeSink& sink) const override;

   private:
    std::vector<Vector2> points_;
};

}  // namespace engine
