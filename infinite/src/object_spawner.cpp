/*
 * Places the run's patterns and mode switchers above the runner's path and keeps lists of what has
 * to be tinted or removed. Two flags drive it: when an object tagged "Mode1Type1" leaves the
 * trigger, isInBound and hasSpawned turn false, and Update() then places one object and sets
 * hasSpawned. While the mode controller's changeMode is up, that object is a switcher instead of a
 * pattern. The game manager starts the cycle with Release(), and a replay clears the scene with
 * DestroySpawned().
 */
#include "infinite/object_spawner.h"

#include <algorithm>
#include <unordered_set>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "infinite/game_manager.h"
#include "infinite/infinite_random.h"
#include "infinite/mode_controller.h"
#include "infinite/palette.h"

namespace vantorra {

using engine::GameObject;

namespace {

constexpr float kListRefreshSeconds = 0.1f;
constexpr float kEventDelaySeconds = 0.5f;

// Appends the live objects tagged `tag` that `list` does not hold yet; entries whose object is
// gone are dropped on the way, so the list stays as long as the scene's objects of that tag.
void Collect(std::vector<engine::Ref<GameObject>>& list, std::string_view tag) {
    std::erase_if(list, [](const engine::Ref<GameObject>& ref) { return !ref; });
    std::unordered_set<const GameObject*> held;
    held.reserve(list.size());
    for (const auto& ref : list) held.insert(ref.get());
    for (GameObject* go : GameObject::FindGameObjectsWithTag(tag))
        if (held.insert(go).second) list.emplace_back(go);
}

}  // namespace

ObjectSpawner::~ObjectSpawner() = default;

void ObjectSpawner::Start() {
    // With both flags up Update() does nothing, so no pattern appears until Release() or a trigger
    // exit.
    isInBound = hasSpawned = true;
    whichM1Type = whichM2Type = 1;
    if (GameObject* self = gameObject()) modeCon = self->GetComponent<ModeController>();
    if (!modeCon)
        if (GameObject* holder = GameObject::Find("ObjectSpawner"))
            modeCon = holder->GetComponent<ModeController>();
    if (GameObject* canvas = GameObject::Find("Canvas")) gameManager = canvas->GetComponent<GameManager>();
    StartCoroutine(RefreshLists());
}

engine::Routine ObjectSpawner::RefreshLists() {
    for (;;) {
        addObsPlats();
        co_await engine::WaitForSeconds(kListRefreshSeconds);
    }
}

// Finds objects by tag because the tagged parts can sit inside a pattern, while spwndObjList holds
// just the placed roots.
void ObjectSpawner::addObsPlats() {
    Collect(obstacleSpawnedList, "PlayerKiller");
    Collect(platformSpawnedList, "Wall3");
}

void ObjectSpawner::Update() {
    if (isInBound) return;
    ModeController* modes = modeCon.get();
    // Without a mode controller the run goes on with patterns of mode 1 and never places a
    // switcher.
    if (!modes || !modes->changeMode) {
        if (!hasSpawned) SpawnPattern();
    } else if (!hasSpawned) {
        SpawnSwitcher();
    }
    // Frames of no running time (a pause) start no further event: it would fire at the same time.
    if (engine::Time::time != lastEventFrameTime_) {
        lastEventFrameTime_ = engine::Time::time;
        StartCoroutine(InvokeTheEvent());
    }
}

engine::Routine ObjectSpawner::InvokeTheEvent() {
    co_await engine::WaitForSeconds(kEventDelaySeconds);
    changeColors.Invoke("ObjectSpawner.changeColors");
}

void ObjectSpawner::SpawnPattern() {
    ModeController* modes = modeCon.get();
    const int mode = modes ? modes->gameMode : 1;
    GameObject* spawned = nullptr;
    if (mode == 1) {
        // Type 2 keeps one unit more distance at both sides: a spawnRadius of 3 gives offsets from
        // -2 to 2, the other types -3 to 3. Below a radius of 1 the bounds cross and Range()
        // returns the first, so 0.5 gives a fixed offset of 0.5.
        if (whichM1Type == 2)
            spawned = Spawn(objectToSpawnM1T2, 1.0f - spawnRadius, spawnRadius - 1.0f);
        else
            spawned =
                Spawn(whichM1Type == 3 ? objectToSpawnM1T3 : objectToSpawnM1T1, -spawnRadius, spawnRadius);
    } else {
        spawned = Spawn(whichM2Type == 2 ? objectToSpawnM2T2 : objectToSpawnM2T1, -spawnRadius, spawnRadius);
    }
    // A failed spawn (no templates, or the drawn one is gone) leaves the flag down, so the next
    // frame draws again.
    if (spawned) hasSpawned = true;
}

// Needs a mode controller: modes is used unchecked here, and Update() calls this just when there
// is one.
void ObjectSpawner::SpawnSwitcher() {
    ModeController* modes = modeCon.get();
    if (!modes->DrawNextGameMode()) return;  // the same mode again: the next frame draws anew
    // The pattern type for the coming mode is settled now, so the patterns after the switcher
    // already use it.
    if (modes->gameMode == 2)
        whichM2Type = InfiniteRandom::Range(1, 2);
    else
        whichM1Type = InfiniteRandom::Range(1, 3);
    // Mode 1 takes entry 0 and mode 2 entry 1. If the entry is missing nothing is placed, yet the
    // switch still counts, so the spawner does not get stuck here.
    const size_t entry = static_cast<size_t>(modes->gameMode - 1);
    GameObject* original = entry < modeSwitcher.size() ? modeSwitcher[entry].get() : nullptr;
    // The second spawn point is preferred, with the spawner's own place as fallback; unlike
    // patterns, a switcher gets no random sideways offset.
    GameObject* point = spawnPoint.size() > 1 ? spawnPoint[1].get() : nullptr;
    const engine::Vector3 at = point ? point->transform()->position() : transform()->position();
    if (original) Place(original, at);
    hasSpawned = true;
    modes->SwitchPlaced();
}

GameObject* ObjectSpawner::Spawn(const Templates& templates, float offsetMin, float offsetMax) {
    if (templates.empty()) return nullptr;
    GameObject* original =
        templates[static_cast<size_t>(InfiniteRandom::Index(static_cast<int>(templates.size())))].get();
    if (!original) return nullptr;
    engine::Vector3 at = transform()->position();
    at.x += InfiniteRandom::Range(offsetMin, offsetMax);
    at.z = 0.0f;
    return Place(original, at);
}

// Everything placed goes through here, which is what lets DestroySpawned() find patterns and
// switchers alike on a replay.
GameObject* ObjectSpawner::Place(GameObject* original, engine::Vector3 at) {
    at.z = 0.0f;
    GameObject* clone = engine::Instantiate(original, at, 0.0f);
    // Patterns the destroyers removed read as empty: dropped here, so the list holds what lives.
    std::erase_if(spwndObjList, [](const engine::Ref<GameObject>& ref) { return !ref; });
    spwndObjList.emplace_back(clone);
    return clone;
}

// Leaves hasSpawned alone: being in bounds pauses the spawning, and the exit below allows the next
// object.
void ObjectSpawner::OnTriggerStay2D(engine::Collider2D* other) {
    if (other && other->gameObject()->CompareTag("Mode1Type1")) isInBound = true;
}

void ObjectSpawner::OnTriggerExit2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Mode1Type1")) return;
    isInBound = false;
    hasSpawned = false;
}

void ObjectSpawner::Release() { isInBound = hasSpawned = false; }

// Draws for both modes, since a later switch may lead to either.
void ObjectSpawner::DrawNewFamilies() {
    whichM1Type = InfiniteRandom::Range(1, 3);
    whichM2Type = InfiniteRandom::Range(1, 2);
}

void ObjectSpawner::DestroySpawned() {
    for (const auto& ref : spwndObjList)
        if (GameObject* go = ref.get()) engine::Destroy(go);
    spwndObjList.clear();
}

void ObjectSpawner::ForgetObstacle(const GameObject* object) {
    std::erase_if(obstacleSpawnedList,
                  [object](const engine::Ref<GameObject>& ref) { return ref.get() == object; });
}

void PaintRun(GameObject* ground, const std::vector<engine::Ref<GameObject>>& walls,
              const ObjectSpawner* spawner, const RunColors& colors) {
    TintSpriteOrImage(ground, colors.ground);
    for (const auto& wall : walls) TintSpriteOrImage(wall.get(), colors.wall);
    if (spawner) spawner->TintSpawned(colors.obstacle, colors.platform);
}

// Obstacles are tinted through a sprite alone, while platforms may also be UI images.
void ObjectSpawner::TintSpawned(engine::Color obstacle, engine::Color platform) const {
    for (const auto& ref : obstacleSpawnedList)
        if (GameObject* go = ref.get())
            if (auto* sprite = go->GetComponent<engine::SpriteRenderer>()) sprite->color = obstacle;
    for (const auto& ref : platformSpawnedList) TintSpriteOrImage(ref.get(), platform);
}

}  // namespace vantorra
