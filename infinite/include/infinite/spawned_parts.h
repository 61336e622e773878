#pragma once
// Parts of the spawned patterns: their clean-up by the destroyer objects ("ObjDestroyer") that
// rise below the screen, and spikes that explode when the runner hits them.

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Collider2D;
class GameObject;
struct Collision2D;
}  // namespace engine

namespace vantorra {

class GameManager;
class ObjectSpawner;

// On a killer with a solid collider: once a destroyer has passed over it (their contact ends),
// it leaves the spawner's killer list and is destroyed.
class Mode1Type1Obj : public engine::Component {
    ENGINE_COMPONENT(Mode1Type1Obj)
   public:
    Mode1Type1Obj() = default;
    Mode1Type1Obj(const Mode1Type1Obj&) = default;
    ~Mode1Type1Obj() override;

    float selfDestructTime = 10.0f;  // copied into exitListTimer at start; not used further
    float exitListTimer = 0.0f;
    engine::Ref<ObjectSpawner> objSpawner;

    void Start() override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
};

// On a pattern's trigger: once a destroyer has passed over it (their trigger contact ends), the
// object is destroyed (with its children: the whole pattern).
class DeleteObstacle : public engine::Component {
    ENGINE_COMPONENT(DeleteObstacle)
   public:
    DeleteObstacle() = default;
    DeleteObstacle(const DeleteObstacle&) = default;
    ~DeleteObstacle() override;

    void OnTriggerExit2D(engine::Collider2D* other) override;
};

// On a killer: the runner ("Player") hitting it shakes the camera and blows the spike up (its
// death effect, the spike deactivated).
class SpikeExploder : public engine::Component {
    ENGINE_COMPONENT(SpikeExploder)
   public:
    SpikeExploder() = default;
    SpikeExploder(const SpikeExploder&) = default;
    ~SpikeExploder() override;

    engine::Ref<engine::GameObject> deathEffect;
    float ShakeIntensity = 0.0f, ShakeTime = 0.0f;
    engine::Ref<GameManager> gameManager;

    void Start() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void Die();
};

}  // namespace vantorra
