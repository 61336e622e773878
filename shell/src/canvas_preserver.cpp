/*
 * Keeps one carrier object alive across scene loads and runs the screen cover that fades in, holds
 * and clears again. Start registers the first carrier by id and World and destroys a later one;
 * OnDestroy clears that registration. StartFade only arms the fade: Update then takes fadeStage
 * from 1 (covering) to 2 (holding, then clearing) and back to 0, writing each step through
 * SetCover. BuildCanvasHolder creates the object tree in code and wires the fields these methods
 * read.
 */
#include "shell/canvas_preserver.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "shell/pref_keys.h"

namespace vantorra {

namespace {

// The surviving carrier. Held as an id (checked against the running World on every look-up), so
// a carrier of an earlier World never reads as the instance of the next one.
engine::ObjectId gInstanceId;
// Only compared with the current World, never dereferenced, so a stale pointer here is just a
// mismatch.
const engine::World* gInstanceWorld = nullptr;

}  // namespace

// Null without a running World, after a change of World, or when the id no longer leads to a
// carrier.
CanvasPreserver* CanvasPreserver::instance() {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world || world != gInstanceWorld || !gInstanceId.valid()) return nullptr;
    return dynamic_cast<CanvasPreserver*>(world->Lookup(gInstanceId));
}

// The name is tried first, so a holder is found even before its Start has registered it.
CanvasPreserver* CanvasPreserver::Find() {
    if (engine::GameObject* holder = engine::GameObject::Find("CanvasHolder"))
        if (auto* carrier = holder->GetComponent<CanvasPreserver>()) return carrier;
    return instance();
}

void CanvasPreserver::Start() {
    delayer = delay;
    if (CanvasPreserver* first = instance(); first && first != this) {
        // The menu scene loaded again brings a second carrier; the first one stays.
        duplicate_ = true;
        engine::Destroy(gameObject());
        return;
    }
    // From here on, the Start of a later carrier finds this one and removes itself.
    gInstanceId = GetInstanceId();
    gInstanceWorld = &engine::World::Current();
    // The mark goes on the root, so a carrier nested under a parent is kept together with that
    // parent.
    engine::World::Current().DontDestroyOnLoad(transform()->root()->gameObject());
    StartAppearance();
}

// A destroyed duplicate has a different id, so its end leaves the first carrier registered.
void CanvasPreserver::OnDestroy() {
    if (gInstanceId == GetInstanceId() && gInstanceWorld == engine::World::CurrentOrNull()) {
        gInstanceId = {};
        gInstanceWorld = nullptr;
    }
}

void CanvasPreserver::Update() {
    if (duplicate_) return;  // removed at the end of this frame
    // Click volume follows the music switch; a value the game never writes leaves it alone.
    if (engine::AudioSource* click = clickSound.get()) {
        const int music = keys::Get(keys::musicMem);
        if (music == 0)
            click->volume = 0.6f;
        else if (music == 1)
            click->volume = 0.0f;
    }

    if (engine::GameObject* coverCanvas = realCrossFadeCanvas.get())
        if (auto* c = coverCanvas->GetComponent<engine::Canvas>()) {
            // Looked up every frame because the carrier outlives the scene whose camera it used
            // last.
            engine::GameObject* mainCamera = engine::GameObject::Find("Main Camera");
            c->worldCamera = mainCamera ? mainCamera->GetComponent<engine::Camera>() : nullptr;
        }

    // Unscaled time lets the fade run while the time scale is 0. fadeTime is a rate, not a
    // duration: with 2, t is 0.5 after 0.25 s and 1 after 0.5 s.
    const double now = engine::Time::unscaledTime;
    const float t =
        std::clamp(static_cast<float>((now - static_cast<double>(fadeTimer)) * fadeTime), 0.0f, 1.0f);
    if (fadeStage == 1) {
        SetCover(t, true);
        if (t == 1.0f) {
            fadeStage = 2;
            // The base moves ahead by the hold, so t stays clamped at 0 until delay has passed and
            // then climbs again. With delay 0.5 and fadeTime 2 the cover clears between 0.5 s and
            // 1 s from now.
            fadeTimer = static_cast<float>(now + delay);
            // A fade restarted while the last one was uncovering finds the countdown spent:
            // every covered hold counts the whole delay again.
            delayer = delay;
        }
    } else if (fadeStage == 2) {
        delayer -= engine::Time::unscaledDeltaTime;
        if (delayer >= 0.0f) {
            SetCover(1.0f, true);
        } else {
            // The cover lets presses through only once it has begun to clear: a screen that
            // still looks covered always takes them.
            const float alpha = 1.0f - t;
            SetCover(alpha, alpha >= 1.0f);
            // The exact test works because the clamp makes t exactly 1 at the end.
            if (alpha == 0.0f) {
                fadeStage = 0;
                delayer = delay;
            }
        }
    }

    UpdateAppearance();
}

// Without a CanvasGroup nothing is drawn or blocked, yet the stages in Update still run to their
// end.
void CanvasPreserver::SetCover(float alpha, bool blocking) {
    engine::GameObject* cover = crossFadeCanvas.get();
    auto* group = cover ? cover->GetComponent<engine::CanvasGroup>() : nullptr;
    if (!group) return;
    group->alpha = alpha;
    group->interactable = blocking;
    group->blocksRaycasts = blocking;
}

float CanvasPreserver::coverAlpha() const {
    engine::GameObject* cover = crossFadeCanvas.get();
    auto* group = cover ? cover->GetComponent<engine::CanvasGroup>() : nullptr;
    return group ? group->alpha : 0.0f;
}

// May be called in any stage: the running one is dropped and t counts from 0 again.
void CanvasPreserver::StartFade() {
    fadeTimer = static_cast<float>(engine::Time::unscaledTime);
    fadeStage = 1;
}

void CanvasPreserver::PlayClickSound() {
    if (engine::AudioSource* click = clickSound.get()) {
        click->Stop();
        click->Play();
    }
}

// Writes the preference only; Update reads it back and sets the click volume.
void CanvasPreserver::MusicBtn() { keys::Toggle(keys::musicMem); }

// The reference serves as a cache: an empty one, or one that holds no list view, leads to a search
// by kind, and the view found is stored for the next call.
LevelListView* CanvasPreserver::List(engine::Ref<engine::Component>& ref, LevelListKind kind) {
    if (auto* view = dynamic_cast<LevelListView*>(ref.get())) return view;
    for (LevelListView* view : engine::World::Current().FindObjectsOfType<LevelListView>(true))
        if (view->levelListKind() == kind) {
            ref = dynamic_cast<engine::Component*>(view);
            return view;
        }
    return nullptr;
}

void CanvasPreserver::LoadLvls() {
    if (LevelListView* list = List(lvlManager, LevelListKind::BuiltIn)) list->ReloadLevelList();
}
void CanvasPreserver::LoadCustomLvls() {
    if (LevelListView* list = List(lvlManagerCustom, LevelListKind::Custom)) list->ReloadLevelList();
}
void CanvasPreserver::LoadImportedLvls() {
    if (LevelListView* list = List(lvlManagerImported, LevelListKind::Imported)) list->ReloadLevelList();
}

CanvasPreserver* BuildCanvasHolder(const CanvasHolderOptions& options) {
    engine::World& world = engine::World::Current();
    world.BeginBatch();
    // Find looks for exactly this name.
    engine::GameObject* holder = world.CreateGameObject("CanvasHolder");
    auto* carrier = holder->AddComponent<CanvasPreserver>();
    carrier->fadeTime = options.fadeTime;
    carrier->delay = options.delay;

    auto* click = holder->AddComponent<engine::AudioSource>();
    click->playOnAwake = false;
    click->clip = options.clickClip;
    click->volume = 0.6f;
    carrier->clickSound = click;

    engine::GameObject* menuCanvas = world.CreateGameObject("CarrierCanvas", holder->transform());
    menuCanvas->AddComponent<engine::RectTransform>();
    menuCanvas->AddComponent<engine::Canvas>()->sortingOrder = options.canvasSortingOrder;
    carrier->canvas = menuCanvas;

    engine::GameObject* coverCanvas = world.CreateGameObject("CrossFadeCanvas", holder->transform());
    coverCanvas->AddComponent<engine::RectTransform>();
    auto* canvas = coverCanvas->AddComponent<engine::Canvas>();
    // This mode draws through a camera, which Update assigns each frame.
    canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    canvas->sortingOrder = options.coverSortingOrder;
    carrier->realCrossFadeCanvas = coverCanvas;

    engine::GameObject* cover = world.CreateGameObject("CrossFade", coverCanvas->transform());
    cover->AddComponent<engine::RectTransform>()->Stretch();
    cover->AddComponent<engine::Image>()->color = options.coverColor;
    auto* group = cover->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksRaycasts = false;
    // The child with the CanvasGroup, which SetCover fades; realCrossFadeCanvas is its parent with
    // the Canvas.
    carrier->crossFadeCanvas = cover;
    world.EndBatch();
    return carrier;
}

}  // namespace vantorra
