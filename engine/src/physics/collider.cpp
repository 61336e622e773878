// Collider2D and the simple shapes; the shape sink that turns them into Box2D fixtures.

#include <cmath>

#include "engine/game_object.h"
#include "physics_world.h"

namespace engine {
namespace detail {

// The product applies `o` first and then this transform, so the translation of `o` has to pass
// through this one.
Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, Apply(o.t)};
}

// A nearly singular matrix gives a default Affine2 instead of a division by almost zero. `r` has
// no translation yet when it maps `t`, so only the linear part acts. Scale 2 with translation (4,
// 0) inverts to scale 0.5 with translation (-2, 0).
Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-20f) return {};
    float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, {}};
    Vector2 nt = r.Apply(t);
    r.t = {-nt.x, -nt.y};
    return r;
}

// The columns are the images of the two unit axes, and the longer one counts. Columns (3, 4) and
// (0, 2) give 5.
float Affine2::MaxScale() const { return std::max(std::sqrt(a * a + c * c), std::sqrt(b * b + d * d)); }

Affine2 Affine2::Frame(Vector2 position, float radians) {
    float cs = std::cos(radians), sn = std::sin(radians);
    return {cs, -sn, sn, cs, position};
}

// Leaves the scale out, as a Box2D body has only a position and an angle.
void FrameOf(const Transform& t, Vector2& position, float& radians) {
    position = t.position().xy();
    radians = t.eulerZ() * kDeg2Rad;
}

namespace {
b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
}  // namespace

// CreateFixture clones the shape, so callers may pass a local one. The definition is reused, with
// its shape pointer set anew each time.
void ShapeSink::Add(const b2Shape& shape) {
    def_.shape = &shape;
    b2Fixture* f = body_->CreateFixture(&def_);
    if (out_) out_->push_back(f);
    ++count_;
}

// A circle cannot become an ellipse, so uneven scale takes the larger factor: radius 0.5 under
// scale (2, 1) becomes 1.
void ShapeSink::AddCircle(Vector2 center, float radius) {
    b2CircleShape s;
    s.m_p = ToB2(toBody_.Apply(center));
    s.m_radius = radius * toBody_.MaxScale();
    if (!(s.m_radius > 1e-4f)) return;  // Box2D cannot use a point
    Add(s);
}

void ShapeSink::AddBox(Vector2 center, Vector2 size) {
    Vector2 h = size * 0.5f;
    AddQuad({Vector2{center.x - h.x, center.y - h.y}, Vector2{center.x + h.x, center.y - h.y},
             Vector2{center.x + h.x, center.y + h.y}, Vector2{center.x - h.x, center.y + h.y}});
}

void ShapeSink::AddQuad(const std::array<Vector2, 4>& corners) {
    b2Vec2 pts[4];
    for (size_t i = 0; i < 4; ++i) pts[i] = ToB2(toBody_.Apply(corners[i]));
    // Box2D refuses degenerate polygons: skip shapes thinner than its tolerance.
    float area = 0.0f;
    // The sum is twice the signed area, which is why it is halved below. Mirroring makes it
    // negative, hence the absolute value there. One side shorter than twice the slop is enough to
    // drop the whole quad.
    for (size_t i = 0; i < 4; ++i) {
        const b2Vec2& p = pts[i];
        const b2Vec2& q = pts[(i + 1) % 4];
        area += p.x * q.y - q.x * p.y;
        if (b2DistanceSquared(p, q) < 4.0f * b2_linearSlop * b2_linearSlop) return;
    }
    if (std::fabs(area) * 0.5f < 4.0f * b2_linearSlop * b2_linearSlop) return;
    b2PolygonShape s;
    s.Set(pts, 4);
    Add(s);
}

void ShapeSink::AddEdge(Vector2 a, Vector2 b) {
    b2Vec2 p = ToB2(toBody_.Apply(a)), q = ToB2(toBody_.Apply(b));
    if (b2DistanceSquared(p, q) < 4.0f * b2_linearSlop * b2_linearSlop) return;
    b2EdgeShape s;
    s.SetTwoSided(p, q);
    Add(s);
}

}  // namespace detail

namespace {
uint64_t NextColliderSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

// Starts at the collider's own object and climbs, passing over bodies that are disabled or not in
// the world, so the nearest usable one wins. Null means the collider needs a static body of its
// own.
Rigidbody2D* FindHost(const Component& c) {
    for (Transform* t = c.transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody2D>();
            rb && rb->isActiveAndEnabled() && rb->inWorld())
            return rb;
    return nullptr;
}

// The tolerance grows with the values, so rounding in large coordinates does not force a rebuild:
// around 100 it allows about 0.002, near zero 0.00001.
bool NearlyEqual(const detail::Affine2& x, const detail::Affine2& y) {
    auto close = [](float p, float q) {
        return std::fabs(p - q) <= 1e-5f * (1.0f + std::fabs(p) + std::fabs(q));
    };
    return close(x.a, y.a) && close(x.b, y.b) && close(x.c, y.c) && close(x.d, y.d) && close(x.t.x, y.t.x) &&
           close(x.t.y, y.t.y);
}

// Expresses the collider in the frame of the body. Motion shared by both cancels out, while scale
// remains, because the body frame has none.
detail::Affine2 PlacementOn(const Rigidbody2D& rb, const Transform& t) {
    Vector2 p;
    float r;
    detail::FrameOf(*rb.transform(), p, r);
    return detail::Affine2::Frame(p, r).Inverse() * detail::Affine2::FromMatrix(t.localToWorldMatrix());
}

}  // namespace

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D() : serial_(NextColliderSerial()) {}

// Copies the settings only. The copy gets its own serial and no fixtures, and joins a world
// through its own OnEnable.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      isTrigger_(other.isTrigger_),
      offset_(other.offset_),
      friction_(other.friction_),
      bounciness_(other.bounciness_),
      density_(other.density_),
      serial_(NextColliderSerial()) {}

Collider2D::~Collider2D() { Leave(); }

// Shape setters compare before storing, so setting the same value again costs no rebuild. Friction
// and bounciness go straight to the live fixtures instead.
void Collider2D::SetIsTrigger(bool value) {
    if (value != isTrigger_) MarkShapeDirty();
    isTrigger_ = value;
}
void Collider2D::SetOffset(Vector2 value) {
    if (!(value == offset_)) MarkShapeDirty();
    offset_ = value;
}
void Collider2D::SetFriction(float value) {
    friction_ = value;
    for (b2Fixture* f : fixtures_) f->SetFriction(value);
}
void Collider2D::SetBounciness(float value) {
    bounciness_ = value;
    for (b2Fixture* f : fixtures_) f->SetRestitution(value);
}
void Collider2D::SetDensity(float value) {
    if (value != density_) MarkShapeDirty();
    density_ = value;
}

void Collider2D::OnEnable() { Enter(); }
void Collider2D::OnDisable() { Leave(); }
void Collider2D::OnDestroy() { Leave(); }

void Collider2D::Enter() {
    if (world_) return;
    world_ = &detail::CurrentPhysics();
    world_->AddCollider(this);
    shapeDirty_ = true;  // built before the next step or query, once the object is set up
}

// May run several times, from OnDisable, OnDestroy and the destructor; the cleared world_ makes
// the later calls do nothing. The fixtures go first, while the collider is still known to the
// world.
void Collider2D::Leave() {
    if (!world_) return;
    detail::PhysicsWorld* w = world_;
    Teardown(*w);
    w->ForgetManualPairs(this);
    w->RemoveCollider(this);
    world_ = nullptr;
}

void Collider2D::Build(detail::PhysicsWorld& world) {
    Transform* t = transform();
    hostRb_ = FindHost(*this);
    detail::Affine2 toBody;
    b2Body* body;
    if (hostRb_) {
        body = hostRb_->body_;
        toBody = PlacementOn(*hostRb_, *t);
    } else {
        ownBody_ = world.CreateStaticBody(*t, toBody);
        body = ownBody_;
    }
    // Sync compares against these values later to decide whether a change needs new fixtures.
    builtScale_ = t->lossyScale();
    builtLayer_ = gameObject()->layer;
    builtPlacement_ = {toBody.a, toBody.b, toBody.c, toBody.d, toBody.t.x, toBody.t.y};
    detail::ShapeSink sink(body, world.FixtureDefFor(*this), toBody, &fixtures_);
    AddShapes(sink);
    // The mass depends on the attached fixtures, so it is worked out after they have been added.
    if (hostRb_) world.ApplyMass(*hostRb_);
    syncedVersion_ = t->version();
    shapeDirty_ = false;
}

void Collider2D::Teardown(detail::PhysicsWorld& world) {
    // Destroying its own body takes the fixtures with it. A host body belongs to the Rigidbody2D
    // and may carry other shapes, so there only this collider's fixtures are removed. If the host
    // has no body any more, the pointers are merely forgotten.
    if (ownBody_) {
        world.world().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    } else if (hostRb_ && hostRb_->body_) {
        for (b2Fixture* f : fixtures_) hostRb_->body_->DestroyFixture(f);
        world.ApplyMass(*hostRb_);
    }
    fixtures_.clear();
    hostRb_ = nullptr;
}

void Collider2D::Sync(detail::PhysicsWorld& world) {
    if (shapeDirty_) {
        Teardown(world);
        Build(world);
        return;
    }
    // Checked before the transform version, so a layer change is noticed on an object that has not
    // moved.
    if (gameObject()->layer != builtLayer_) {
        builtLayer_ = gameObject()->layer;
        for (b2Fixture* f : fixtures_) f->Refilter();
    }
    Transform* t = transform();
    if (t->version() == syncedVersion_) return;
    bool rebuild = FindHost(*this) != hostRb_;
    if (!rebuild && ownBody_) {
        // Scale is baked into the fixtures and needs a rebuild, whereas a move or turn only shifts
        // the body.
        rebuild = !(t->lossyScale() == builtScale_);
        if (!rebuild) {
            Vector2 p;
            float r;
            detail::FrameOf(*t, p, r);
            ownBody_->SetTransform({p.x, p.y}, r);
        }
    } else if (!rebuild && hostRb_) {
        // On the body's own object position and rotation cancel out, so only scale matters. A
        // child is compared by its whole placement, which stays the same while it rides along with
        // the body.
        if (hostRb_->gameObject() == gameObject()) {
            rebuild = !(t->lossyScale() == builtScale_);
        } else {
            const auto& b = builtPlacement_;
            rebuild = !NearlyEqual(PlacementOn(*hostRb_, *t),
                                   detail::Affine2{b[0], b[1], b[2], b[3], {b[4], b[5]}});
        }
    }
    if (rebuild) {
        Teardown(world);
        Build(world);
        return;
    }
    syncedVersion_ = t->version();
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    if (!world_) return false;
    return !world_->OverlapPoint(point, Physics2D::kAllLayers, this).empty();
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    return world_ && other && world_->IsTouching(this, other);
}

bool Collider2D::IsTouchingLayers(int layerMask) const {
    return world_ && world_->IsTouchingLayers(this, layerMask);
}

// ---------------------------------------------------------------- shapes

void CircleCollider2D::SetRadius(float value) {
    if (value != radius_) MarkShapeDirty();
    radius_ = value;
}
void CircleCollider2D::AddShapes(detail::ShapeSink& sink) const { sink.AddCircle(offset(), radius_); }

void BoxCollider2D::SetSize(Vector2 value) {
    if (!(value == size_)) MarkShapeDirty();
    size_ = value;
}
void BoxCollider2D::AddShapes(detail::ShapeSink& sink) const { sink.AddBox(offset(), size_); }

EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

// Marks the shape dirty without comparing, so even equal points cause a rebuild.
void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    MarkShapeDirty();
}
// Joins neighbours into an open chain: three points give two edges, none or one give nothing.
// Counting from 1 avoids size() - 1, which would wrap around on an empty list.
void EdgeCollider2D::AddShapes(detail::ShapeSink& sink) const {
    for (size_t i = 1; i < points_.size(); ++i)
        sink.AddEdge(points_[i - 1] + offset(), points_[i] + offset());
}

}  // namespace engine
