#pragma once
// Stand-alone scene components for level and menu decoration: `orbit` (circles an object around a
// target), `ObjectPool` (inactive copies of the death effect, handed out on request) and
// `ScreenShake` (a camera shake for scenes without a run controller). Nothing in the level run
// depends on them.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class VirtualCamera;
}  // namespace engine

namespace vantorra {

// Every frame, rotates its object around the target's position, about the axis `direction`, by
// `speed` × frame time degrees (scaled time). A rotation about the view axis also turns the
// object; about other axes only its position moves (objects turn about the view axis only).
class orbit : public engine::Component {
    ENGINE_COMPONENT(orbit)
   public:
    orbit() = default;
    orbit(const orbit&) = default;
    ~orbit() override;

    engine::Ref<engine::GameObject> target;
    float speed = 0.0f;  // degrees per second
    engine::Vector3 direction{0.0f, 0.0f, 1.0f};

    void Update() override;
};

// The first pool of a scene becomes `instance`. At scene start it makes `amountToPool` inactive
// clones of `playerDeathEffect`.
class ObjectPool : public engine::Component {
    ENGINE_COMPONENT(ObjectPool)
   public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = default;
    ~ObjectPool() override;

    // The pool of the running scene, or nullptr once that pool is destroyed.
    static ObjectPool* instance();
    std::vector<engine::Ref<engine::GameObject>> pooledObjects;
    int amountToPool = 20;
    engine::Ref<engine::GameObject> playerDeathEffect;

    void Awake() override;
    void Start() override;
    // The first pooled clone that is not active in the scene, or nullptr when all are in use.
    engine::GameObject* GetPlayerDeathEffect() const;
};

// A camera shake on the virtual camera of its own object: the noise amplitude jumps to the
// intensity and dies out linearly over the timer (scaled time). The last one created is `Instance`.
class ScreenShake : public engine::Component {
    ENGINE_COMPONENT(ScreenShake)
   public:
    ScreenShake() = default;
    ScreenShake(const ScreenShake&) = default;
    ~ScreenShake() override;

    // The last shaker created in the running World, or nullptr once it is destroyed.
    static ScreenShake* Instance();
    engine::Ref<engine::VirtualCamera> virtualCamera;
    float shakerTimer = 0.0f, shakerTimeTotal = 0.0f, startingIntensity = 0.0f;

    void Awake() override;
    void Update() override;
    void ShakeCamera(float intensity, float timer);
};

}  // namespace vantorra
