/*
 * Collision and trigger handlers that retire spawned objects. Leaving contact with an object
 * tagged kDestroyerTag destroys the first two kinds, while touching the player makes a
 * SpikeExploder shake the camera, leave an effect and deactivate itself. Start looks up the
 * spawner or game manager by scene name, and the handlers skip that step when the lookup gave
 * nothing.
 */
#include "infinite/spawned_parts.h"

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "infinite/game_manager.h"
#include "infinite/object_spawner.h"

namespace vantorra {

using engine::GameObject;

namespace {

constexpr const char* kDestroyerTag = "ObjDestroyer";
constexpr float kEffectLifetime = 2.0f;

}  // namespace

Mode1Type1Obj::~Mode1Type1Obj() = default;

void Mode1Type1Obj::Start() {
    exitListTimer = selfDestructTime;
    if (GameObject* holder = GameObject::Find("ObjectSpawner"))
        objSpawner = holder->GetComponent<ObjectSpawner>();
}

void Mode1Type1Obj::OnCollisionExit2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag(kDestroyerTag)) return;
    // Told before Destroy, so the spawner drops its entry while the object still exists.
    if (ObjectSpawner* spawner = objSpawner.get()) spawner->ForgetObstacle(gameObject());
    engine::Destroy(gameObject());
}

DeleteObstacle::~DeleteObstacle() = default;

void DeleteObstacle::OnTriggerExit2D(engine::Collider2D* other) {
    if (other && other->gameObject()->CompareTag(kDestroyerTag)) engine::Destroy(gameObject());
}

SpikeExploder::~SpikeExploder() = default;

void SpikeExploder::Start() {
    if (GameObject* canvas = GameObject::Find("Canvas")) gameManager = canvas->GetComponent<GameManager>();
}

void SpikeExploder::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
    if (GameManager* gm = gameManager.get()) gm->ShakeCamera(ShakeIntensity, ShakeTime);
    Die();
}

void SpikeExploder::Die() {
    // The effect is a separate object with its own two-second lifetime, so it goes on after this
    // one is deactivated. Without an effect the object still disappears.
    if (GameObject* effect = deathEffect.get())
        engine::Destroy(engine::Instantiate(effect, transform()->position(), 0.0f), kEffectLifetime);
    gameObject()->SetActive(false);
}

}  // namespace vantorra
