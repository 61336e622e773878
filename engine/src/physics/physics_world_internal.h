#pragma once
// What the physics system's source files share: conversions to Box2D and back, the creation-order
// tie-break and the AABB query.

#include <box2d/box2d.h>

#include <vector>

#include "physics_world.h"

namespace engine::detail {

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

inline Collider2D* ColliderById(ObjectId id) { return static_cast<Collider2D*>(LookupObject(id)); }

// Ties between colliders go to the one made first.
inline bool Older(const Collider2D* x, const Collider2D* y) {
    return x->creationOrder() < y->creationOrder();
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

}  // namespace engine::detail
