// The player's trigger contacts and the infinite-mode runner's switcher contact.
#include "play/player_coll.h"

#include <optional>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "play/player_trigger_col.h"

namespace vantorra {

using engine::GameObject;
using engine::Vector3;

namespace {

// Effects cloned by contacts disappear after this many seconds.
constexpr float kEffectLifetime = 2.0f;

void SpawnEffect(const engine::Ref<GameObject>& effect, Vector3 at) {
    if (GameObject* original = effect.get())
        engine::Destroy(engine::Instantiate(original, at, 0.0f), kEffectLifetime);
}

// A settings component the templates always carry on the trigger's object; a hand-made object
// without it is skipped with a warning instead of failing.
template <class T>
T* SettingsOn(GameObject& touched, const char* kind) {
    T* settings = touched.GetComponent<T>();
    if (!settings) engine::Log::Warning(std::string(kind) + " object " + touched.name + " has no settings");
    return settings;
}

}  // namespace

PlayerColl::~PlayerColl() = default;

InGameManager* PlayerColl::Manager() const {
    PlayerController* player = playerCon.get();
    return player ? player->gameManager.get() : nullptr;
}

void PlayerColl::KillPlayer() {
    PlayerController* player = playerCon.get();
    if (!player) return;
    if (InGameManager* gm = Manager()) {
        gm->gameOver();
        gm->ShakeCamera(player->ShakeIntensity, player->ShakeTime);
    }
    player->Die();
}

void PlayerColl::OnTriggerEnter2D(engine::Collider2D* other) {
    PlayerController* player = playerCon.get();
    if (!player || !other) return;
    GameObject& touched = *other->gameObject();
    InGameManager* gm = Manager();
    const Vector3 at = player->transform()->position();

    if (touched.CompareTag("ReflectiveStuff")) player->reflect = true;
    if (touched.CompareTag("FinishLine") && gm) {
        gm->ReachFinishLine();
        gm->ShakeCamera(player->ShakeIntensity, player->ShakeTime);
    }
    if (touched.CompareTag("controlEnvEnabler")) {
        SpawnEffect(player->CeeParticleEffect, at);
        player->isGroup2 = true;
        player->controlEnvironment = !player->controlEnvironment;
    }
    if (touched.CompareTag("Mode4Booster")) {
        SpawnEffect(player->CeeParticleEffect, at);
        player->mode4Boosters = !player->mode4Boosters;
        // The booster object itself is used up, and nothing above it: a template's booster is the
        // child that carries the trigger. In test play it stays, so that the editor's level is
        // unchanged.
        if (!gm || !gm->isTestPlay) engine::Destroy(&touched);
    }
    if (touched.CompareTag("Pulser") && gm) gm->PulseScreen();
}

void PlayerColl::OnTriggerExit2D(engine::Collider2D* other) {
    PlayerController* player = playerCon.get();
    if (!player || !other) return;
    GameObject& touched = *other->gameObject();
    InGameManager* gm = Manager();
    const Vector3 where = touched.transform()->position();

    if (touched.CompareTag("Switcher")) PassSwitcher(*player, touched);
    if (touched.CompareTag("Mode6Line") && player->IsMode(ControlMode::LineHop)) KillPlayer();
    if (!gm) return;
    if (touched.CompareTag("ColorChanger"))
        if (auto* changer = SettingsOn<ColorChanger>(touched, "ColorChanger"))
            gm->PassColorChanger(
                changer->changeColor ? std::optional(changer->colorForBackground) : std::nullopt,
                changer->changeTint ? std::optional(changer->colorForTint) : std::nullopt, changer->time);
    // The first freezer of a type creates the freeze target; the next one of that type unfreezes.
    if (touched.CompareTag("CamFreezer1")) gm->PassCamFreezer1(where);
    if (touched.CompareTag("CamFreezer2")) gm->PassCamFreezer2(where);
    if (touched.CompareTag("Zoomer"))
        if (auto* zoomer = SettingsOn<Zoomer>(touched, "Zoomer")) {
            if (zoomer->backToDefault)
                gm->ReturnDefaultZoom();
            else
                gm->ChangeZoom(zoomer->ZoomMagnitude, zoomer->zoomLerpTime);
        }
    if (touched.CompareTag("Rotator"))
        if (auto* rotator = SettingsOn<Rotator>(touched, "Rotator"))
            gm->ChangeRotation(rotator->RotateMagnitude, rotator->rotateLerpTime);
    if (touched.CompareTag("FadeOut")) gm->FadeOutAudio();
    if (touched.CompareTag("EndSeq")) gm->EndingSequenceInit();
}

void PlayerColl::PassSwitcher(PlayerController& player, GameObject& switcher) {
    auto* lights = SettingsOn<SwitcherLights>(switcher, "Switcher");
    if (!lights) return;
    SpawnEffect(player.ModeChangerEffect, switcher.transform()->position());

    const bool left = lights->switchLeft;
    player.movingLeft = left;
    player.isMovingLeft = left;
    player.isSlingingLeft = left;
    player.isLineHopingLeft = left;
    // In mode 4 every switcher flips the gravity side, whatever its own direction.
    player.gravityLeft = player.IsMode(ControlMode::SideGravity) ? !player.gravityLeft : left;

    const float target = static_cast<float>(lights->WhichModeToSwitchTo);
    if (lights->WhichModeToSwitchTo != static_cast<int>(ControlMode::LineHop)) {
        player.controlMode = target;
        player.WhatToSetActive();
        player.WhatToSetActive();  // the second fit has the same result
    } else {
        // Fit the current mode first; the first step in mode 6 hops to the nearest line object in
        // the switcher's direction.
        player.WhatToSetActive();
        player.autoLineHop = true;
        player.controlMode = 6.0f;
        player.WhatToSetActive();
    }
}

// ---------------------------------------------------------------- the infinite-mode runner

PlayerTriggerCol::~PlayerTriggerCol() = default;

void PlayerTriggerCol::Start() {
    if (GameObject* spawner = GameObject::Find("ObjectSpawner"))
        modeCon = spawner->GetComponent<ModeControllerBase>();
    gameManager = nullptr;
    mainGameManager = nullptr;
    if (GameObject* canvas = GameObject::Find("Canvas"))
        for (auto* target : canvas->GetComponents<SwitcherColorTarget>()) {
            if (target->switcherColorKind() == SwitcherColorTarget::Kind::GameManager && !gameManager)
                gameManager = target;
            if (target->switcherColorKind() == SwitcherColorTarget::Kind::MainGameManager && !mainGameManager)
                mainGameManager = target;
        }
}

void PlayerTriggerCol::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || !other->gameObject()->CompareTag("Switcher")) return;
    if (ModeControllerBase* modes = modeCon.get()) modes->changeConMode();
    if (SwitcherColorTarget* game = gameManager.get())
        game->ChangeCol();
    else if (SwitcherColorTarget* menu = mainGameManager.get())
        menu->ChangeCol();
}

}  // namespace vantorra
