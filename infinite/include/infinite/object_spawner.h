#pragma once
// The obstacle spawner of the infinite run, on the object "ObjectSpawner" (beside the mode
// controller), which rises ahead of the runner. It spawns one pattern at a time from the
// templates of the current game mode's family, somewhere across its spawn band, and when a mode
// switch is due a switcher at its middle spawn point instead.
//
// A pattern spawns only while the spawner's trigger area is free: every template, switchers
// included, carries a trigger tagged "Mode1Type1" that blocks the spawner while it stays in the
// area; when it leaves, the next pattern may come. Before the run starts the spawner is blocked;
// the run manager releases it.
//
// Every 0.1 s of running time the spawner collects the scene's killers ("PlayerKiller") and
// platforms ("Wall3") for the palette colouring of the run manager. 0.5 s after every frame in
// which spawning is not blocked it raises `changeColors`.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui_event.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace vantorra {

class GameManager;
class ModeController;

class ObjectSpawner : public engine::Component {
    ENGINE_COMPONENT(ObjectSpawner)
   public:
    ObjectSpawner() = default;
    ObjectSpawner(const ObjectSpawner&) = default;
    ~ObjectSpawner() override;

    using Templates = std::vector<engine::Ref<engine::GameObject>>;

    // ---- fields, in declaration order ("scene": set up by the scene)
    float spawnRadius = 5.0f;  // half-width of the spawn band
    bool isInBound = false;    // a spawned pattern is still in the trigger area (spawning blocked)
    bool hasSpawned = false;   // a pattern was spawned since the area last became free
    Templates modeSwitcher;    // scene; entry g - 1 leads into game mode g
    std::vector<engine::Ref<engine::GameObject>> spwndObjList;  // everything spawned
    // The scene's killers and platforms (for colouring). Destroyed ones read as empty.
    std::vector<engine::Ref<engine::GameObject>> obstacleSpawnedList, platformSpawnedList;
    engine::Ref<ModeController> modeCon;
    engine::Ref<GameManager> gameManager;                               // not used further
    Templates objectToSpawnM1T1, objectToSpawnM1T2, objectToSpawnM1T3;  // scene; game mode 1 families
    int whichM1Type = 1;
    Templates objectToSpawnM2T1, objectToSpawnM2T2;  // scene; game mode 2 families
    int whichM2Type = 1;
    std::vector<engine::Ref<engine::GameObject>> spawnPoint;  // scene; entry 1: where switchers appear
    Templates objectToSpawnM3T1, objToSpwanM3T1Mid;           // a third game mode's patterns; not used
    int prePos = 0;                                           // not used
    engine::UIEvent<> changeColors;                           // scene listeners

    // Scene start: blocked until the run starts, families 1, the mode controller and the run
    // manager found, the killer and platform lists filled now and every 0.1 s.
    void Start() override;
    // The spawning step (see the file comment).
    void Update() override;
    // While a "Mode1Type1" trigger stays in the area spawning is blocked; when one leaves the
    // area is free again.
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;

    // Appends the scene's killers and platforms that the lists do not hold yet.
    void addObsPlats();
    // Waits 0.5 s of scaled time, then raises changeColors.
    engine::Routine InvokeTheEvent();

    // ---- used by the run manager
    // Spawning may start: the area counts as free.
    void Release();
    // New families: game mode 1 family 1..3, game mode 2 family 1..2.
    void DrawNewFamilies();
    // Destroys everything spawned.
    void DestroySpawned();
    // Removes `object` from the killer list (a killer that is being destroyed).
    void ForgetObstacle(const engine::GameObject* object);
    // The colouring of the listed objects: every killer that has a sprite takes `obstacle`, every
    // platform (its sprite or UI image) `platform`.
    void TintSpawned(engine::Color obstacle, engine::Color platform) const;

   private:
    void SpawnPattern();
    void SpawnSwitcher();
    engine::GameObject* Spawn(const Templates& templates, float offsetMin, float offsetMax);
    engine::GameObject* Place(engine::GameObject* original, engine::Vector3 at);
    engine::Routine RefreshLists();
    double lastEventFrameTime_ = -1.0;  // scaled time of the last frame that started the event
};

// The colouring of a run: the ground and every wall (their sprites or UI images), and the
// spawner's listed obstacles and platforms (TintSpawned); missing ones are skipped.
struct RunColors {
    engine::Color ground, wall, obstacle, platform;
};
void PaintRun(engine::GameObject* ground, const std::vector<engine::Ref<engine::GameObject>>& walls,
              const ObjectSpawner* spawner, const RunColors& colors);

}  // namespace vantorra
