/*
 * Ties each Rigidbody2D to a Box2D body. The property setters keep their value in settings_ and
 * pass it on while a body exists, so values set without one take effect when AddBody builds the
 * body from those settings. RemoveBody saves the velocities back and frees the colliders to find
 * another host. Around a step, PreStep turns move targets and frozen axes into velocities, then
 * PostStep restores frozen axes and writes the resulting poses to the transforms. Angles are
 * degrees in Rigidbody2D and radians in Box2D.
 */
#include "engine/game_object.h"
#include "physics_world.h"

namespace engine {

namespace {
b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}
}  // namespace

// While other has a body, its settings_ hold the velocity last set rather than the one the
// simulation has reached, so the live values are read through the accessors.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other) : Component(other), settings_(other.settings_) {
    settings_.velocity = other.velocity();
    settings_.angularVelocity = other.angularVelocity();
}

// Disabling, destroying and destruction can follow one another. RemoveBody clears world_, so
// whichever comes first does the work and the rest do nothing.
Rigidbody2D::~Rigidbody2D() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody2D::OnEnable() {
    if (!world_) detail::CurrentPhysics().AddBody(this);
}
void Rigidbody2D::OnDisable() {
    if (world_) world_->RemoveBody(this);
}
void Rigidbody2D::OnDestroy() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    settings_.type = type;
    if (body_) {
        body_->SetType(ToB2(type));
        body_->SetAwake(true);
        // SetType recomputes the mass from the shapes' densities, so the configured mass has to be
        // put back.
        world_->ApplyMass(*this);
    }
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    settings_.constraints = constraints;
    if (body_) {
        body_->SetFixedRotation(freezeRotation());
        world_->ApplyMass(*this);
    }
}

void Rigidbody2D::SetGravityScale(float scale) {
    settings_.gravityScale = scale;
    if (body_) body_->SetGravityScale(scale);
}

Vector2 Rigidbody2D::velocity() const {
    if (!body_) return settings_.velocity;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    settings_.velocity = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : settings_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    settings_.angularVelocity = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetMass(float mass) {
    settings_.mass = mass;
    if (body_) world_->ApplyMass(*this);
}

void Rigidbody2D::SetDrag(float drag) {
    settings_.drag = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    settings_.angularDrag = drag;
    if (body_) body_->SetAngularDamping(drag);
}

// A disabled body is skipped by PreStep and PostStep, so a pending move target waits until it is
// simulated again.
void Rigidbody2D::SetSimulated(bool value) {
    settings_.simulated = value;
    if (body_) body_->SetEnabled(value);
}

Vector2 Rigidbody2D::position() const {
    if (!body_) return transform() ? transform()->position().xy() : Vector2{};
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (!body_) return transform() ? transform()->eulerZ() : 0.0f;
    return body_->GetAngle() * kRad2Deg;
}

// Only stores the target: PreStep converts it to a velocity and PostStep clears it. A second call
// before the step replaces the first.
void Rigidbody2D::MovePosition(Vector2 target) {
    hasMoveTarget_ = true;
    moveTarget_ = target;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!body_ || settings_.type != RigidbodyType2D::Dynamic) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    else
        body_->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (!body_ || settings_.type != RigidbodyType2D::Dynamic) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyAngularImpulse(torque, true);
    else
        body_->ApplyTorque(torque, true);
}

namespace detail {

void PhysicsWorld::AddBody(Rigidbody2D* rb) {
    Transform* t = rb->transform();
    const Rigidbody2D::Settings& s = rb->settings_;
    b2BodyDef def;
    Vector2 p;
    float angle;
    FrameOf(*t, p, angle);
    def.type = ToB2(s.type);
    def.position = {p.x, p.y};
    def.angle = angle;
    def.linearVelocity = {s.velocity.x, s.velocity.y};
    def.angularVelocity = s.angularVelocity * kDeg2Rad;
    def.linearDamping = s.drag;
    def.angularDamping = s.angularDrag;
    def.gravityScale = s.gravityScale;
    def.fixedRotation = rb->freezeRotation();
    def.enabled = s.simulated;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
    rb->body_ = world_->CreateBody(&def);
    rb->world_ = this;
    rb->syncedVersion_ = t->version();
    bodies_.push_back(rb);
    ApplyMass(*rb);
    // Colliders on this object and below now move with this body (unless a closer one holds them).
    for (Collider2D* c : colliders_)
        if (c->hostRb_ != rb && c->transform()->IsChildOf(t)) c->MarkShapeDirty();
}

void PhysicsWorld::RemoveBody(Rigidbody2D* rb) {
    if (!rb->body_) return;
    // Must be read before the body is destroyed. AddBody starts the next body from these values,
    // so disabling and enabling again keeps the motion.
    rb->settings_.velocity = rb->velocity();
    rb->settings_.angularVelocity = rb->angularVelocity();
    for (Collider2D* c : colliders_)
        if (c->hostRb_ == rb) {
            c->fixtures_.clear();  // destroyed with the body below
            c->hostRb_ = nullptr;
            c->MarkShapeDirty();  // rebuilt as static, or on another body, if it stays
        }
    // Destroys the fixtures too, and Box2D reports EndContact for touching ones from inside this
    // call.
    world_->DestroyBody(rb->body_);
    rb->body_ = nullptr;
    rb->world_ = nullptr;
    std::erase(bodies_, rb);
}

// Scales the inertia along with the mass: shapes giving mass 4 and inertia 2 with a configured
// mass of 10 yield a factor of 2.5 and inertia 5. Resetting first makes repeated calls start from
// the densities, not from an earlier scaling. Zero or negative masses are raised to 0.0001, since
// Box2D would turn them into 1.
void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.body_;
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();
    b2MassData md;
    body->GetMassData(&md);
    float target = std::max(rb.settings_.mass, 1e-4f);
    if (md.mass > 0.0f) {
        float f = target / md.mass;
        md.I *= f;
    }
    md.mass = target;
    body->SetMassData(&md);
}

void PhysicsWorld::PreStep(float dt) {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body->IsEnabled()) continue;
        // The velocity that covers the distance in one step: from x = 1 to x = 2 with dt = 0.02
        // gives 50 units per second. A dt of zero would divide by zero, so the target is kept for
        // a later step.
        if (rb->hasMoveTarget_ && dt > 0.0f) {
            b2Vec2 p = body->GetPosition();
            body->SetLinearVelocity({(rb->moveTarget_.x - p.x) / dt, (rb->moveTarget_.y - p.y) / dt});
        }
        RigidbodyConstraints2D c = rb->settings_.constraints;
        // Comes after the move target, so a frozen axis wins over it. Both coordinates are
        // recorded, but PostStep restores only the frozen ones.
        if (HasFlag(c, RigidbodyConstraints2D::FreezePositionX) ||
            HasFlag(c, RigidbodyConstraints2D::FreezePositionY)) {
            b2Vec2 v = body->GetLinearVelocity();
            if (HasFlag(c, RigidbodyConstraints2D::FreezePositionX)) v.x = 0.0f;
            if (HasFlag(c, RigidbodyConstraints2D::FreezePositionY)) v.y = 0.0f;
            body->SetLinearVelocity(v);
            rb->frozenPosition_ = {body->GetPosition().x, body->GetPosition().y};
        }
    }
}

void PhysicsWorld::PostStep() {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body->IsEnabled()) continue;
        if (rb->hasMoveTarget_) {
            rb->hasMoveTarget_ = false;
            // Without this a kinematic body would coast on at the move's velocity, as nothing else
            // slows it.
            if (rb->settings_.type == RigidbodyType2D::Kinematic) body->SetLinearVelocity({0, 0});
        }
        RigidbodyConstraints2D c = rb->settings_.constraints;
        bool fx = HasFlag(c, RigidbodyConstraints2D::FreezePositionX);
        bool fy = HasFlag(c, RigidbodyConstraints2D::FreezePositionY);
        if (fx || fy) {
            // Gravity, forces and contact pushes moved a frozen axis: put it back.
            b2Vec2 p = body->GetPosition();
            b2Vec2 v = body->GetLinearVelocity();
            if (fx) p.x = rb->frozenPosition_.x, v.x = 0.0f;
            if (fy) p.y = rb->frozenPosition_.y, v.y = 0.0f;
            // SetTransform also updates the broad phase, so it is skipped when the position is
            // already right.
            if (p.x != body->GetPosition().x || p.y != body->GetPosition().y)
                body->SetTransform(p, body->GetAngle());
            body->SetLinearVelocity(v);
        }
        // The simulation doesn't move static bodies, so there is no pose to write back.
        if (body->GetType() == b2_staticBody) continue;
        Transform* t = rb->transform();
        b2Vec2 p = body->GetPosition();
        Vector3 now = t->position();
        // Writes only on a change, and keeps z, which Box2D doesn't know.
        if (now.x != p.x || now.y != p.y) t->SetPosition({p.x, p.y, now.z});
        if (!rb->freezeRotation()) {
            float degrees = body->GetAngle() * kRad2Deg;
            if (std::fabs(degrees - t->eulerZ()) > 1e-4f) t->SetEulerZ(degrees);
        }
        t->localToWorldMatrix();  // settle the matrix so that later moves raise the version again
        // Taken after the writes above, so that they don't look like a move made from outside.
        rb->syncedVersion_ = t->version();
    }
}

}  // namespace detail
}  // namespace engine
