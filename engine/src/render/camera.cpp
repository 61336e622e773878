/*
 * Picks the cameras in use, converts points between world, viewport and screen space, and lets
 * virtual cameras steer the main camera. Cameras of both kinds enter the current world's
 * RenderRegistry when enabled and leave it when disabled. The conversions, the matrix and the
 * bounds all rest on ViewOf, so they agree on centre, rotation and extents. In LateUpdate a
 * virtual camera first frames its own target, then copies its lens and pose to the main camera if
 * it is the live one.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "draw.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

using detail::RenderRegistry;

// ---------------------------------------------------------------- Camera

void Camera::OnEnable() {
    auto& list = RenderRegistry::Of().cameras;
    // The search prevents double entries. List order matters too: it settles equal depths in
    // allCameras and the last resort in main.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Camera::OnDisable() { std::erase(RenderRegistry::Of().cameras, this); }

std::vector<Camera*> Camera::allCameras() {
    // Checked first because RenderRegistry::Of goes through World::Current, while this function
    // should just return an empty list when there is no world.
    World* world = World::CurrentOrNull();
    if (!world) return {};
    std::vector<Camera*> out;
    for (Camera* c : RenderRegistry::Of().cameras)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Lower depth comes first, and the stable sort keeps registration order between equal depths.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    const auto& list = RenderRegistry::Of().cameras;
    Camera* named = nullptr;
    Camera* first = nullptr;
    for (Camera* c : list) {
        if (!c->isActiveAndEnabled()) continue;
        // The tag wins at once. A camera with the expected name is the second choice and the first
        // enabled one the last, so the whole list must be walked before either is used.
        if (c->CompareTag("MainCamera")) return c;
        if (!named && c->name() == "Main Camera") named = c;
        if (!first) first = c;
    }
    return named ? named : first;
}

float Camera::pixelWidth() const { return static_cast<float>(Screen::width) * rectWidth; }
float Camera::pixelHeight() const { return static_cast<float>(Screen::height) * rectHeight; }
Vector2 Camera::pixelOrigin() const {
    return {static_cast<float>(Screen::width) * rectX, static_cast<float>(Screen::height) * rectY};
}
float Camera::aspect() const {
    float h = pixelHeight();
    // A view of zero height has no ratio, so 1 stands in and callers never divide by zero here.
    return h > 0.0f ? pixelWidth() / h : 1.0f;
}

namespace {
bool IsUsableLensSize(float size) { return std::isfinite(size) && size > 0.0f; }

void LogRefusedLensSize(const char* who, float size, float kept) {
    Log::Warning(std::string(who) + ": orthographic size " + std::to_string(size) +
                 " refused (it must be above 0); keeping " + std::to_string(kept));
}
}  // namespace

// Returns the last usable size, so a bad assignment leaves the view as it was. Set to 5 and then
// to 0, it still returns 5 and logs one warning. A value equal to the last refused one is not
// logged again. NaN needs its own test because it never equals itself.
float Camera::lensSize() const {
    if (IsUsableLensSize(orthographicSize)) {
        acceptedSize_ = orthographicSize;
    } else if (!(orthographicSize == refusedSize_ ||
                 (std::isnan(orthographicSize) && std::isnan(refusedSize_)))) {
        refusedSize_ = orthographicSize;
        LogRefusedLensSize("Camera", orthographicSize, acceptedSize_);
    }
    return acceptedSize_;
}

namespace {
struct View {
    Vector3 centre;
    float c, s;    // cos / sin of the camera's rotation
    float hx, hy;  // half extents in world units
};
View ViewOf(const Camera& cam) {
    View v;
    const Transform* t = cam.transform();
    v.centre = t->position();
    float a = t->eulerZ() * kDeg2Rad;
    v.c = std::cos(a);
    v.s = std::sin(a);
    // The lens size is half the view height. Size 5 at an aspect of 1.6 shows 16 by 10 world
    // units.
    v.hy = cam.lensSize();
    v.hx = v.hy * cam.aspect();
    return v;
}
}  // namespace

// Moves the point relative to the centre, turns it by the opposite of the camera's angle and
// divides by the full extents. With size 5 and no rotation, a point 5 units above the centre lands
// at y = 1. z is the depth relative to the camera.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    View v = ViewOf(*this);
    float dx = world.x - v.centre.x, dy = world.y - v.centre.y;
    float lx = v.c * dx + v.s * dy, ly = -v.s * dx + v.c * dy;
    return {0.5f + lx / (2.0f * v.hx), 0.5f + ly / (2.0f * v.hy), world.z - v.centre.z};
}

// The exact reverse of WorldToViewportPoint: scale, rotate forwards, then add the centre. A change
// to one needs the same change in the other.
Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    View v = ViewOf(*this);
    float lx = (vp.x - 0.5f) * 2.0f * v.hx, ly = (vp.y - 0.5f) * 2.0f * v.hy;
    return {v.centre.x + v.c * lx - v.s * ly, v.centre.y + v.s * lx + v.c * ly, v.centre.z + vp.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 vp = WorldToViewportPoint(world);
    Vector2 o = pixelOrigin();
    return {o.x + vp.x * pixelWidth(), o.y + vp.y * pixelHeight(), vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector2 o = pixelOrigin();
    // The floor avoids a division by zero when the camera covers no pixels.
    float w = std::max(pixelWidth(), 1e-6f), h = std::max(pixelHeight(), 1e-6f);
    return ViewportToWorldPoint({(screen.x - o.x) / w, (screen.y - o.y) / h, screen.z});
}

// The projection is orthographic, so all rays run along +z and just the origin changes. Passing z
// = 0 starts the ray at the camera's own depth.
Ray Camera::ScreenPointToRay(Vector3 screen) const {
    Vector3 p = ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    return {p, {0, 0, 1}};
}

Matrix4x4 Camera::viewProjection() const {
    View v = ViewOf(*this);
    Matrix4x4 m = Matrix4x4::identity();
    // clip = S * R(-angle) * (p - centre)
    m(0, 0) = v.c / v.hx;
    m(0, 1) = v.s / v.hx;
    m(0, 3) = -(v.c * v.centre.x + v.s * v.centre.y) / v.hx;
    m(1, 0) = -v.s / v.hy;
    m(1, 1) = v.c / v.hy;
    m(1, 3) = (v.s * v.centre.x - v.c * v.centre.y) / v.hy;
    // Flattens depth, so z has no influence on the clip position. Order comes from
    // SortedRenderersFor instead.
    m(2, 2) = 0.0f;
    return m;
}

Camera::ViewBounds Camera::viewBounds() const {
    View v = ViewOf(*this);
    // Half extents of the upright box around the rotated view. At 90 degrees hx and hy swap; at 45
    // degrees with 8 and 5, both become about 9.2.
    float ex = std::fabs(v.c) * v.hx + std::fabs(v.s) * v.hy;
    float ey = std::fabs(v.s) * v.hx + std::fabs(v.c) * v.hy;
    return {{v.centre.x - ex, v.centre.y - ey}, {v.centre.x + ex, v.centre.y + ey}};
}

// ---------------------------------------------------------------- VirtualCamera

void VirtualCamera::OnEnable() {
    auto& registry = RenderRegistry::Of();
    // Taken anew on each enable, so a camera switched off and on again counts as the latest.
    enableOrder_ = registry.NextSequence();
    if (std::find(registry.virtualCameras.begin(), registry.virtualCameras.end(), this) ==
        registry.virtualCameras.end())
        registry.virtualCameras.push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(RenderRegistry::Of().virtualCameras, this); }

// Highest priority wins, and between equals the one enabled last. The camera's own enabled state
// is not tested here.
bool VirtualCamera::IsLive() const {
    for (const VirtualCamera* other : RenderRegistry::Of().virtualCameras) {
        if (other == this || !other->isActiveAndEnabled()) continue;
        if (other->priority > priority || (other->priority == priority && other->enableOrder_ > enableOrder_))
            return false;
    }
    return true;
}

namespace {
// The fraction of a gap closed in dt with a damping time: exponential, 99% after `damping`.
float DampFraction(float damping, float dt) {
    // No damping closes the gap at once, even when dt is 0. With damping, a dt of 0 closes
    // nothing.
    if (damping <= 0.0f || dt <= 0.0f) return dt > 0.0f || damping <= 0.0f ? 1.0f : 0.0f;
    // 4.60517 is the natural logarithm of 100, so dt equal to damping leaves 1% of the gap. Two
    // steps of half that time leave 10% of 10%, so the result doesn't depend on the frame rate.
    return 1.0f - std::exp(-4.60517f * dt / damping);
}

// Keeps a screen-fraction error inside the zones: returns the camera move (world units).
float Frame(float error, float dead, float soft, float extent, float damping, float dt, bool snap) {
    // Zones come in as full widths and are halved here. With dead 0.2, soft 0.8, error 0.6 and a
    // damping fraction of 0.1, the damped move is 0.05. That leaves 0.55, beyond the soft limit of
    // 0.4, so the move grows to 0.2. Snapping stops at the edge of the dead zone, not at its
    // centre.
    dead = std::max(dead, 0.0f) * 0.5f;
    soft = std::max(soft * 0.5f, dead);
    float move = 0.0f;
    if (std::fabs(error) > dead) {
        float over = error - (error > 0 ? dead : -dead);
        move = over * (snap ? 1.0f : DampFraction(damping, dt));
        float left = error - move;
        if (std::fabs(left) > soft) move += left - (left > 0 ? soft : -soft);
    }
    return move * extent;
}

// The weights add up to 1, which keeps the result within -1 and 1. Different phases give the axes
// unrelated motion.
float Noise(double t, float phase) {
    return static_cast<float>(0.5 * std::sin(t * 2.0 * kPi * 1.7 + phase) +
                              0.3 * std::sin(t * 2.0 * kPi * 3.1 + phase * 2.3) +
                              0.2 * std::sin(t * 2.0 * kPi * 5.3 + phase * 4.1));
}
}  // namespace

void VirtualCamera::UpdateFraming(float dt, bool snap) {
    if (IsUsableLensSize(orthographicSize)) {
        acceptedSize_ = orthographicSize;
    } else {
        LogRefusedLensSize("VirtualCamera", orthographicSize, acceptedSize_);
        // Writing the kept size back means a bad value is reported once, and the code below can
        // use the field directly.
        orthographicSize = acceptedSize_;
    }
    Transform* target = Follow.get();
    if (!target) return;
    Camera* cam = Camera::main();
    float aspect = cam ? cam->aspect() : static_cast<float>(Screen::width) / std::max(1, Screen::height);
    float h = 2.0f * orthographicSize, w = h * aspect;
    Vector3 tp = target->position() + followOffset;
    Vector3 c = transform()->position();
    // How far the target is from its wanted place, as a fraction of the view. With w = 16, a
    // target 4 units to the right and screenX 0.5, the error is 0.25.
    float ex = (tp.x - c.x) / w - (screenX - 0.5f);
    float ey = (tp.y - c.y) / h - (screenY - 0.5f);
    c.x += Frame(ex, deadZoneWidth, softZoneWidth, w, xDamping, dt, snap);
    c.y += Frame(ey, deadZoneHeight, softZoneHeight, h, yDamping, dt, snap);
    c.z = tp.z - cameraDistance;
    transform()->SetPosition(c);
}

void VirtualCamera::SnapToTarget() { UpdateFraming(0.0f, true); }

void VirtualCamera::LateUpdate() {
    const float dt = Time::deltaTime;
    // The first update snaps, so the camera doesn't glide in from where it was placed. Cameras
    // that aren't live are framed as well, and are in position when they take over.
    UpdateFraming(dt, !initialised_);
    initialised_ = true;
    if (amplitudeGain != 0.0f) {
        // Adding up scaled time, rather than multiplying total time by the gain, keeps the shake
        // continuous when frequencyGain changes.
        noiseTime_ += static_cast<double>(dt) * frequencyGain;
        noiseOffset_ = {amplitudeGain * 0.3f * Noise(noiseTime_, 0.0f),
                        amplitudeGain * 0.3f * Noise(noiseTime_, 1.9f), 0.0f};
        noiseRoll_ = amplitudeGain * 0.6f * Noise(noiseTime_, 3.7f);
    } else {
        noiseOffset_ = {};
        noiseRoll_ = 0.0f;
    }
    if (!IsLive()) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    cam->orthographicSize = orthographicSize;
    // The shake goes to the real camera alone. Stored in this transform, it would enter the next
    // framing step as an error to correct.
    cam->transform()->SetPositionAndRotation(transform()->position() + noiseOffset_,
                                             transform()->eulerZ() + noiseRoll_);
}

// ---------------------------------------------------------------- volume, settings

PostProcessVolume* PostProcessVolume::Active() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    PostProcessVolume* best = nullptr;
    // With equal priorities, >= lets the volume found last win.
    for (PostProcessVolume* v : world->FindObjectsOfType<PostProcessVolume>())
        if (v->enabled() && (!best || v->priority >= best->priority)) best = v;
    return best;
}

float RenderSettings::ClampedRenderScale() { return mathf::Clamp(renderScale, 0.2f, 2.0f); }

}  // namespace engine
