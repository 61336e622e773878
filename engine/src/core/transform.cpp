/*
 * Keeps an object's local position, Z rotation and scale, and derives its world values through the
 * chain of parents. Setters store the local value and call MarkDirty, which flags the whole
 * subtree; localToWorldMatrix rebuilds a flagged matrix when it is next read. World setters first
 * convert their value into the parent's space and then use the local setters. SetParent relinks
 * the tree and tells the World when the move changes whether the object is active.
 */
#include <cmath>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/world.h"

namespace engine {
namespace {

// Inverse of an affine matrix (last row 0 0 0 1).
Matrix4x4 InverseAffine(const Matrix4x4& m) {
    // Divides the cofactors of the upper 3x3 block by its determinant. With scale 2 on each axis
    // and translation x = 10, det is 8, A is 4, so r(0, 0) is 0.5 and r(0, 3) is -(0.5 * 10) = -5.
    float a = m(0, 0), b = m(0, 1), c = m(0, 2);
    float d = m(1, 0), e = m(1, 1), f = m(1, 2);
    float g = m(2, 0), h = m(2, 1), i = m(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    Matrix4x4 r = Matrix4x4::identity();
    // A zero scale on one axis makes the matrix impossible to invert; the identity is returned
    // instead of dividing by zero.
    if (std::fabs(det) < 1e-20f) return r;
    float inv = 1.0f / det;
    r(0, 0) = A * inv;
    r(0, 1) = -(b * i - c * h) * inv;
    r(0, 2) = (b * f - c * e) * inv;
    r(1, 0) = B * inv;
    r(1, 1) = (a * i - c * g) * inv;
    r(1, 2) = -(a * f - c * d) * inv;
    r(2, 0) = C * inv;
    r(2, 1) = -(a * h - b * g) * inv;
    r(2, 2) = (a * e - b * d) * inv;
    for (int row = 0; row < 3; ++row)
        r(row, 3) = -(r(row, 0) * m(0, 3) + r(row, 1) * m(1, 3) + r(row, 2) * m(2, 3));
    return r;
}

}  // namespace

// Copies the local values but not the parent and child links, which belong to the source's tree;
// World::Instantiate links the copies to each other.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localEulerZ_(other.localEulerZ_),
      localScale_(other.localScale_) {}

void Transform::MarkDirty() {
    if (dirty_) return;  // a dirty transform's descendants are dirty already
    dirty_ = true;
    // Goes up once per change from clean to dirty, so several setter calls between two matrix
    // reads count as one.
    ++version_;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalEulerZ(float degrees) {
    localEulerZ_ = degrees;
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

// The recursion cleans the ancestors first, so a clean transform has no dirty ancestor, which is
// what lets MarkDirty stop early. A parent at x = 10 with scale 2 puts a child with local x = 3 at
// 10 + 2 * 3 = 16.
const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localEulerZ_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return InverseAffine(localToWorldMatrix()); }

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

float Transform::eulerZ() const {
    float z = localEulerZ_;
    for (Transform* t = parent_; t; t = t->parent_) z += t->localEulerZ_;
    return z;
}

// World angles are sums of local ones: to face 90 degrees under a parent at 30, the local angle
// becomes 60.
void Transform::SetEulerZ(float degrees) { SetLocalEulerZ(parent_ ? degrees - parent_->eulerZ() : degrees); }

void Transform::SetPositionAndRotation(Vector3 p, float degreesZ) {
    SetPosition(p);
    SetEulerZ(degreesZ);
}

// Multiplies the local scales axis by axis and ignores any rotation between the levels.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* t = parent_; t; t = t->parent_) {
        s.x *= t->localScale_.x;
        s.y *= t->localScale_.y;
        s.z *= t->localScale_.z;
    }
    return s;
}

// The first matrix column is the local X axis in world space; normalizing takes the scale out of
// it. up() does the same with the second column.
Vector3 Transform::right() const {
    const Matrix4x4& m = localToWorldMatrix();
    return Vector3(m(0, 0), m(1, 0), 0).normalized();
}

Vector3 Transform::up() const {
    const Matrix4x4& m = localToWorldMatrix();
    return Vector3(m(0, 1), m(1, 1), 0).normalized();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Walking up from the new parent finds a cycle, including newParent == this, before anything
    // has changed.
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) throw std::logic_error("SetParent: '" + name() + "' cannot become its own descendant");

    GameObject* go = gameObject();
    // The active state and world values depend on the old parent, so they must be read before the
    // links change.
    bool wasActive = go->activeInHierarchy();
    Vector3 worldPos = position();
    float worldRot = eulerZ();
    Vector3 worldScale = lossyScale();

    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    dirty_ = false;  // force MarkDirty to propagate
    MarkDirty();

    // Without this the local values stay as they are and the object moves with its new parent. The
    // scale is divided by the parent's: world scale 6 under a parent of 2 gives local 3. Where the
    // parent's scale is 0, the world scale is used as the local one.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerZ(worldRot);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z});
    }
    bool nowActive = go->activeInHierarchy();
    // Moving below an inactive parent, or out from under one, must run the enable or disable
    // callbacks just as SetActive does.
    if (wasActive != nowActive && go->world_) go->world_->PropagateActivation(go, nowActive);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // The index counts positions with this child already taken out. Moving A in [A, B, C] to 1
    // leaves [B, C] and then gives [B, A, C]; a negative index means first, and one past the end
    // means last.
    std::erase(siblings, this);
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Follows a path such as "arm/hand" one child name at a time, inactive children included. An empty
// path returns this transform. The first child with a matching name is taken without going back,
// so a later sibling of the same name is not tried.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->gameObject()->name == segment) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

}  // namespace engine
