// Queries: rays, points and circles against the colliders, filtered by layer and trigger rules.

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "physics_world_internal.h"

namespace engine::detail {
namespace {

// Caps endless rays: an infinite length times a zero direction component would give NaN for the
// end point.
constexpr float kMaxRayLength = 1.0e6f;

// Gathers, per collider, the nearest crossing of a ray.
class RayQuery : public b2RayCastCallback {
   public:
    RayQuery(const PhysicsWorld& world, int mask) : world_(world), mask_(mask) {}
    struct Hit {
        Collider2D* collider;
        Vector2 point, normal;
        float fraction;
    };
    // Holds at most one entry per collider.
    std::vector<Hit> hits;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        Collider2D* c = ColliderOf(fixture);
        // To Box2D, -1 means skip this fixture and 1 means go on with the ray at full length.
        // Returning the fraction would clip the ray and lose the crossings behind it.
        if (!c || !world_.Accepts(c, mask_)) return -1.0f;  // ignore this fixture
        for (Hit& h : hits)
            if (h.collider == c) {
                // A collider can have several fixtures, and Box2D does not report them in order of
                // distance. Fractions 0.6 and then 0.2 leave 0.2.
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

}  // namespace

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Accepts(const Collider2D* c, int layerMask) const {
    if (!c->inWorld()) return false;
    if (c->isTrigger() && !Physics2D::queriesHitTriggers) return false;
    int layer = c->gameObject()->layer;
    // The range test comes before the shift, which is undefined for a negative or too large count.
    return layer >= 0 && layer < Physics2D::kLayerCount && ((layerMask >> layer) & 1);
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                   int layerMask) {
    // Brings transforms changed since the last step into Box2D, so the ray meets colliders where
    // they are now.
    Sync();
    std::vector<RaycastHit2D> out;
    float len = direction.magnitude();
    // Written as negations so that NaN fails as well. A distance of zero passes and can still find
    // colliders around the origin.
    if (!(len > 1e-6f) || !(distance >= 0.0f)) return out;
    Vector2 d = direction / len;
    float length = std::min(distance, kMaxRayLength);
    RayQuery query(*this, layerMask);
    Vector2 end = origin + d * length;
    b2AABB reach;
    // The small padding gives the box some thickness when the ray runs along an axis.
    reach.lowerBound = {std::min(origin.x, end.x) - 1e-3f, std::min(origin.y, end.y) - 1e-3f};
    reach.upperBound = {std::max(origin.x, end.x) + 1e-3f, std::max(origin.y, end.y) + 1e-3f};
    // Tilemap colliders build their fixtures by region, so the area under the ray has to be
    // activated before the cast.
    ActivateRegion(reach, layerMask);
    FlushNewProxies();
    // Box2D requires a ray with some length.
    if (length > 0.0f) world_->RayCast(&query, ToB2(origin), ToB2(end));
    // Box2D's ray test does not report a solid shape that the ray starts inside. Such colliders
    // are added here at fraction 0, with a normal facing back along the ray.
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
    // Nearest first, with ties going to the older collider; Raycast relies on this when it takes
    // the front.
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
        // Relative to the distance asked for, not the capped one: with distance 2,000,000, a hit
        // halfway along the capped ray lies at 500,000 and gets 0.25. For an infinite distance the
        // fraction of the capped ray stands.
        hit.fraction = distance > 0.0f && std::isfinite(distance) ? hit.distance / distance : h.fraction;
        out.push_back(hit);
    }
    return out;
}

// Gathers and sorts all hits before taking one, so it costs as much as RaycastAll.
RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto all = RaycastAll(origin, direction, distance, layerMask);
    return all.empty() ? RaycastHit2D{} : all.front();
}

// Treats each collider as a flat shape lying in the plane of its transform's z, and tests the
// point where the ray crosses that plane.
RaycastHit2D PhysicsWorld::RayIntersection(Vector3 origin, Vector3 direction, float distance, int layerMask) {
    Sync();
    float len = direction.magnitude();
    if (!(len > 1e-6f) || !(distance >= 0.0f)) return {};
    Vector3 d = direction / len;
    float length = std::min(distance, kMaxRayLength);
    // A ray this close to parallel hardly crosses any z plane, and the division by d.z below would
    // blow up, so it is handled as a 2D ray.
    if (std::fabs(d.z) < 1e-6f) {
        RaycastHit2D hit = Raycast(origin.xy(), d.xy(), length, layerMask);
        return hit;
    }
    // Every crossing within the length projects into the box between these two points, so a query
    // of that box is enough.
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
        // From origin z -10 with d.z 1, a collider at z 0 is met at t = 10. A negative t lies
        // behind the origin.
        float t = (c->transform()->position().z - origin.z) / d.z;
        if (t < 0.0f || t > length) continue;
        Vector2 p = (origin + d * t).xy();
        // The box query works on bounding boxes, so the exact shape is tested here.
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

// Syncs and then uses Containing, which RaycastAll calls directly because it has already synced.
std::vector<Collider2D*> PhysicsWorld::OverlapPoint(Vector2 point, int layerMask, const Collider2D* only) {
    Sync();
    return Containing(point, layerMask, only);
}

std::vector<Collider2D*> PhysicsWorld::Containing(Vector2 point, int layerMask, const Collider2D* only) {
    FixtureQuery query;
    // With `only` set, layer and trigger rules are left out and just that collider is tested, so
    // its region is activated whatever its layer.
    ActivateRegion(BoxAround(point, 1e-4f), only ? Physics2D::kAllLayers : layerMask);
    FlushNewProxies();
    world_->QueryAABB(&query, BoxAround(point, 1e-4f));
    std::vector<Collider2D*> out;
    for (b2Fixture* f : query.found) {
        Collider2D* c = ColliderOf(f);
        if (!c || (only && c != only) || (!only && !Accepts(c, layerMask))) continue;
        // Colliders with several fixtures are listed once.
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
    // A zero or negative radius becomes a tiny circle that acts much like a point.
    circle.m_radius = std::max(radius, 1e-4f);
    b2Transform identity;
    // The circle's centre is already in world coordinates, so its transform does nothing.
    identity.SetIdentity();
    FixtureQuery query;
    ActivateRegion(BoxAround(center, circle.m_radius), layerMask);
    FlushNewProxies();
    world_->QueryAABB(&query, BoxAround(center, circle.m_radius));
    std::vector<Collider2D*> out;
    for (b2Fixture* f : query.found) {
        Collider2D* c = ColliderOf(f);
        if (!c || !Accepts(c, layerMask) || std::find(out.begin(), out.end(), c) != out.end()) continue;
        // Some shapes, such as chains, consist of several children that are tested one by one; the
        // first overlap settles the collider.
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
