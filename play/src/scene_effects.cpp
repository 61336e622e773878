// orbit, ObjectPool and ScreenShake.
#include "play/scene_effects.h"

#include <cmath>

#include "camera_shake.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace vantorra {

using engine::Vector3;

namespace {

// Rodrigues' rotation of `v` about the unit axis `k` by `radians`.
Vector3 RotateAbout(Vector3 v, Vector3 k, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    const Vector3 cross{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    const float dot = k.x * v.x + k.y * v.y + k.z * v.z;
    return v * c + cross * s + k * (dot * (1.0f - c));
}

// A single registered component per kind, held as an id checked against the running World, so a
// component of an earlier World never reads as the one of the next.
struct Registered {
    engine::ObjectId id;
    const engine::World* world = nullptr;

    template <class T>
    T* Get() const {
        engine::World* now = engine::World::CurrentOrNull();
        if (!now || now != world || !id.valid()) return nullptr;
        return dynamic_cast<T*>(now->Lookup(id));
    }
    void Set(const engine::Object* object) {
        id = object->GetInstanceId();
        world = engine::World::CurrentOrNull();
    }
};
Registered gPool, gShaker;

}  // namespace

// ---------------------------------------------------------------- orbit

orbit::~orbit() = default;

void orbit::Update() {
    engine::GameObject* around = target.get();
    const float axisLength = direction.magnitude();
    if (!around || axisLength <= 0.0f) return;
    const Vector3 axis = direction * (1.0f / axisLength);
    const float degrees = speed * engine::Time::deltaTime;
    const Vector3 centre = around->transform()->position();
    engine::Transform* self = transform();
    self->SetPosition(centre + RotateAbout(self->position() - centre, axis, degrees * engine::kDeg2Rad));
    // Only the view-axis part of the turn can be shown by an object's rotation.
    if (std::fabs(axis.x) < 1e-6f && std::fabs(axis.y) < 1e-6f)
        self->SetEulerZ(self->eulerZ() + degrees * axis.z);
}

// ---------------------------------------------------------------- ObjectPool

ObjectPool::~ObjectPool() = default;

ObjectPool* ObjectPool::instance() { return gPool.Get<ObjectPool>(); }

void ObjectPool::Awake() {
    if (!instance()) gPool.Set(this);
}

void ObjectPool::Start() {
    engine::GameObject* original = playerDeathEffect.get();
    if (!original) return;
    for (int i = 0; i < amountToPool; ++i) {
        engine::GameObject* copy = engine::Instantiate(original);
        copy->SetActive(false);
        pooledObjects.emplace_back(copy);
    }
}

engine::GameObject* ObjectPool::GetPlayerDeathEffect() const {
    for (const auto& pooled : pooledObjects)
        if (engine::GameObject* go = pooled.get())
            if (!go->activeInHierarchy()) return go;
    return nullptr;
}

// ---------------------------------------------------------------- ScreenShake

ScreenShake::~ScreenShake() = default;

ScreenShake* ScreenShake::Instance() { return gShaker.Get<ScreenShake>(); }

void ScreenShake::Awake() {
    gShaker.Set(this);
    virtualCamera = GetComponent<engine::VirtualCamera>();
}

void ScreenShake::ShakeCamera(float intensity, float timer) {
    detail::StartShake(virtualCamera.get(), {shakerTimer, shakerTimeTotal, startingIntensity}, intensity,
                       timer);
}

void ScreenShake::Update() {
    detail::DecayShake(virtualCamera.get(), {shakerTimer, shakerTimeTotal, startingIntensity},
                       engine::Time::deltaTime);
}

}  // namespace vantorra
