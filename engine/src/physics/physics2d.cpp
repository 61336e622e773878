// The layer table, world settings and the static query front of Physics2D.

#include "physics_world.h"

namespace engine {
namespace detail {

PhysicsSettings::PhysicsSettings() { Reset(); }

// Clearing the table first drops custom names, so index 3 and the indexes from 12 up end as empty
// strings, which NameToLayer cannot find.
void PhysicsSettings::Reset() {
    names = {};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    names[6] = "Player";
    names[7] = "Platforms";
    names[8] = "PlayerKillers";
    names[9] = "ReflectiveStuff";
    names[10] = "LeftWallCollider";
    names[11] = "Mode6Line";
    collisionMasks.fill(0xFFFFFFFFu);
    gravity = Physics2D::kDefaultGravity;
    // Counted up rather than set back to a start value: PhysicsWorld::Sync refilters existing
    // contacts when this differs from its own copy, and a repeated number would hide the change.
    ++matrixVersion;
}

// Built on first use and shared by all worlds. A PhysicsWorld keeps its own copies of gravity and
// matrixVersion and compares them with these in Sync.
PhysicsSettings& Settings() {
    static PhysicsSettings settings;
    return settings;
}

PhysicsWorld& CurrentPhysics() { return World::Current().System<PhysicsWorld>(); }

}  // namespace detail

namespace {

bool ValidLayer(int layer) { return layer >= 0 && layer < Physics2D::kLayerCount; }

// Unknown names are skipped, since a shift by -1 is undefined. With the default names, "Water" and
// "UI" give 16 | 32 = 48, and AllExcept turns that into ~48 = -49. If no name is known, GetMask
// gives 0 and AllExcept gives all bits.
template <class F>
int MaskOf(std::initializer_list<std::string_view> names, F&& keep) {
    int mask = 0;
    for (std::string_view name : names) {
        int layer = Physics2D::NameToLayer(name);
        if (layer >= 0) mask |= 1 << layer;
    }
    return keep(mask);
}

}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return MaskOf(names, [](int m) { return m; });
}
int LayerMask::AllExcept(std::initializer_list<std::string_view> names) {
    return MaskOf(names, [](int m) { return ~m; });
}
int LayerMask::NameToLayer(std::string_view name) { return Physics2D::NameToLayer(name); }
const std::string& LayerMask::LayerToName(int layer) { return Physics2D::LayerToName(layer); }

Vector2 Physics2D::gravity() { return detail::Settings().gravity; }
// Changes the setting alone; a world takes it over at its next Sync.
void Physics2D::SetGravity(Vector2 value) { detail::Settings().gravity = value; }

// A layer out of range is ignored. Duplicate names are accepted, and NameToLayer then finds the
// lowest index.
void Physics2D::SetLayerName(int layer, std::string name) {
    if (ValidLayer(layer)) detail::Settings().names[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& Physics2D::LayerToName(int layer) {
    // Static because the function returns a reference, which must stay valid for a bad layer too.
    static const std::string empty;
    return ValidLayer(layer) ? detail::Settings().names[static_cast<size_t>(layer)] : empty;
}

int Physics2D::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this check an empty name would match the first
    // of them, index 3 after a Reset.
    if (name.empty()) return -1;
    const auto& names = detail::Settings().names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Both directions are written to keep the matrix symmetric: ignoring 6 and 8 clears bit 8 in
// masks[6] and bit 6 in masks[8].
void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    auto& masks = detail::Settings().collisionMasks;
    auto set = [&](int from, int to) {
        uint32_t bit = 1u << to;
        auto& m = masks[static_cast<size_t>(from)];
        m = ignore ? (m & ~bit) : (m | bit);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    // Makes the next Sync refilter fixtures that are already in contact.
    ++detail::Settings().matrixVersion;
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    return !detail::LayersCollide(layerA, layerB);
}

int Physics2D::GetLayerCollisionMask(int layer) {
    return ValidLayer(layer) ? static_cast<int>(detail::Settings().collisionMasks[static_cast<size_t>(layer)])
                             : kAllLayers;
}

// Goes through IgnoreLayerCollision so that the other layers' masks follow. The version rises once
// per layer, yet the next Sync refilters a single time.
void Physics2D::SetLayerCollisionMask(int layer, int mask) {
    if (!ValidLayer(layer)) return;
    for (int other = 0; other < kLayerCount; ++other)
        IgnoreLayerCollision(layer, other, ((mask >> other) & 1) == 0);
}

void Physics2D::ResetSettings() {
    detail::Settings().Reset();
    // These are static members outside PhysicsSettings, so Reset does not reach them.
    queriesHitTriggers = true;
    queriesStartInColliders = true;
    velocityIterations = 8;
    positionIterations = 3;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    return detail::CurrentPhysics().Raycast(origin, direction, distance, layerMask);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                int layerMask) {
    return detail::CurrentPhysics().RaycastAll(origin, direction, distance, layerMask);
}

RaycastHit2D Physics2D::GetRayIntersection(Vector3 origin, Vector3 direction, float distance, int layerMask) {
    return detail::CurrentPhysics().RayIntersection(origin, direction, distance, layerMask);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    auto found = detail::CurrentPhysics().OverlapPoint(point, layerMask);
    // The list comes sorted by creation order, so the front is the oldest match.
    return found.empty() ? nullptr : found.front();
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, int layerMask) {
    auto found = detail::CurrentPhysics().OverlapCircle(center, radius, layerMask);
    return found.empty() ? nullptr : found.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, int layerMask) {
    return detail::CurrentPhysics().OverlapCircle(center, radius, layerMask);
}

void Physics2D::SyncTransforms() { detail::CurrentPhysics().Sync(); }

GameObject* RaycastHit2D::gameObject() const {
    Collider2D* c = collider.get();
    return c ? c->gameObject() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    Collider2D* c = collider.get();
    return c ? c->transform() : nullptr;
}
Rigidbody2D* RaycastHit2D::rigidbody() const {
    Collider2D* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace engine
