/*
 * Lifts the menu's mover by scaled time every frame and sets the music volume from the stored
 * switch, while a one-off routine begun in Start gives the background run its controller and time
 * scale.
 */
#include "shell/menu_mover.h"

#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "infinite/object_spawner.h"
#include "shell/main_game_manager.h"
#include "shell/pref_keys.h"

namespace vantorra {

namespace {

constexpr float kStartDelaySeconds = 0.1f;
constexpr float kMusicVolume = 0.5f;

}  // namespace

MenuMover::~MenuMover() = default;

void MenuMover::Start() {
    if (MainGameManager* menu = mainGameManager.get()) menu->CheckGraphics();
    StartCoroutine(StartBackgroundRun());
}

engine::Routine MenuMover::StartBackgroundRun() {
    // Waits in real time because a time scale of 0 would keep a scaled wait from ending.
    co_await engine::WaitForSecondsRealtime(kStartDelaySeconds);
    MainGameManager* menu = MainGameManager::Find();
    // Falls back on the reference already held; with neither, the spawner flags and time scale
    // stay untouched.
    if (!menu) menu = mainGameManager.get();
    if (!menu) co_return;
    mainGameManager = menu;
    menu->gameObject()->SetActive(true);
    if (engine::GameObject* holder = engine::GameObject::Find("ObjectSpawner"))
        if (auto* spawner = holder->GetComponent<ObjectSpawner>())
            spawner->isInBound = spawner->hasSpawned = false;
    engine::Time::timeScale = menu->menuScrollSpeed;
}

void MenuMover::Update() {
    engine::Transform* t = transform();
    // At speed 5, a 0.02 s frame adds 0.1 units.
    t->SetPosition(t->position() + engine::Vector3{0.0f, moveSpeed * engine::Time::deltaTime, 0.0f});
    if (engine::AudioSource* music = mainMusic.get())
        music->volume = keys::Get(keys::musicMem) == 0 ? kMusicVolume : 0.0f;
}

void MenuMover::ChangeColor() {
    if (MainGameManager* menu = mainGameManager.get()) menu->SetColor();
}

}  // namespace vantorra
