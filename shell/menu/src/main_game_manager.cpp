// The main menu's controller: menu start, the frame loop, the panels, graphics settings, themes,
// the camera shake and the ways into the infinite mode and the editor.
#include "shell/main_game_manager.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "infinite/infinite_random.h"
#include "infinite/object_spawner.h"
#include "infinite/palette.h"
#include "shell/link_opener.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;

namespace {

void SetActive(GameObject* go, bool value) {
    if (go) go->SetActive(value);
}
void SetActive(const engine::Ref<GameObject>& object, bool value) { SetActive(object.get(), value); }
bool Shown(const engine::Ref<GameObject>& object) { return object && object->activeSelf(); }

template <class T>
engine::Ref<T> Named(const char* name) {
    GameObject* go = GameObject::Find(name);
    return engine::Ref<T>(go ? go->GetComponent<T>() : nullptr);
}

engine::Camera* CameraOf(const char* name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}

// A theme number drawn as the menu does: 1 (inclusive) to 3 (exclusive).
int DrawTheme() { return InfiniteRandom::Range(1, 2); }

}  // namespace

float RenderScaleOfQuality(int level) {
    switch (level) {
        case 0:
            return 0.2f;
        case 1:
            return 0.5f;
        case 2:
            return 1.0f;
        case 3:
            return 1.5f;
        case 4:
            return 2.0f;
        default:
            return 1.0f;
    }
}

MainGameManager::~MainGameManager() = default;

MainGameManager* MainGameManager::Find() {
    if (GameObject* canvas = GameObject::Find("Canvas"))
        if (auto* menu = canvas->GetComponent<MainGameManager>()) return menu;
    return engine::FindObjectOfType<MainGameManager>();
}

void MainGameManager::Start() {
    // 1. A new visit to a level counts its attempts from 1 again.
    keys::Set(keys::inLevelCounter, 0);
    // 2. Music icons.
    ShowMusicIcons();
    // 3. The themes: the infinite mode's first two palettes.
    for (size_t i = 0; i < hexColors1.size(); ++i) {
        hexColors1[i] = InfinitePalettes()[0][i];
        hexColors2[i] = InfinitePalettes()[1][i];
    }
    // 4. The background run's objects; the menu canvas draws with the main camera.
    LookUpRun();
    // 5. Post-processing from "PostProcess".
    CheckGraphics();
    // 6. Render quality.
    ChangeURPQuality(keys::Get(keys::URPQuality));
    // 7. A theme, shown at once (the floor and walls would otherwise stay white until the
    //    spawner's first colour event).
    randomColor = prevRandColor = DrawTheme();
    TakeThemeTexts();
    SetColor();
    // 8. The background run moves.
    isNotPaused = true;
    Time::timeScale = menuScrollSpeed;
    if (ObjectSpawner* spawner = objSpawner.get()) spawner->isInBound = spawner->hasSpawned = false;
    // The carrier keeps the level selection panel open when a level was started from it: the
    // menu comes back to it.
    isInLvlSelect = Shown(LvlSelectPnl);
    if (isInLvlSelect) SetActive(MainMenuPnl, false);
}

void MainGameManager::Update() {
    // 1. Online buttons while signed in.
    const bool signedIn = keys::Get(keys::Logged) != 0;
    for (const auto& ref : {OnlineLvlsBtn, SavedLvlsBtn, MyUploadsBtn})
        if (engine::Button* button = ref.get()) button->interactable = signedIn;
    SetActive(IndicatorImg, signedIn);
    // 2. Look-ups.
    LookUpRun();
    // 3. Music icons.
    ShowMusicIcons();
    // 4. Camera shake: a linear fade from the starting strength to 0.
    if (shakerTimer > 0.0f) {
        shakerTimer -= Time::deltaTime;
        const float p =
            shakerTimeTotal > 0.0f ? engine::mathf::Clamp01(1.0f - shakerTimer / shakerTimeTotal) : 1.0f;
        if (engine::VirtualCamera* camera = virtualCamera.get())
            camera->amplitudeGain = startingIntensity * (1.0f - p);
    }
    // 5. The scene change, once the cover is complete.
    vantorra::CanvasPreserver* carrier = CanvasPreserver.get();
    if (carrier && carrier->fadeStage == 2) {
        if (enterInfinity) {
            enterInfinity = false;
            ChangeScene(kInfinityScene);
        }
        if (enterEditor) {
            enterEditor = false;
            ChangeScene(kEditorScene);
        }
    }
}

void MainGameManager::ChangeScene(const char* scene) {
    if (!engine::SceneManager::Exists(scene)) {
        engine::Log::Error(std::string("MainMenu: there is no scene \"") + scene + "\" to go to");
        return;
    }
    engine::SceneManager::LoadScene(scene);
    gameObject()->SetActive(false);
    // Nothing of the menu shows over the next scene; it shows the carrier's canvas again on its
    // way back to the menu.
    if (vantorra::CanvasPreserver* carrier = CanvasPreserver.get()) SetActive(carrier->canvas, false);
}

void MainGameManager::LookUpRun() {
    objSpawner = Named<ObjectSpawner>("ObjectSpawner");
    ground = GameObject::Find("Floor");
    globalVol = GameObject::Find("Global Volume");
    PlayerSpotLight = GameObject::Find("MoverSpotLight");
    virtualCamera = Named<engine::VirtualCamera>("CM vcam1");
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->worldCamera = CameraOf("Main Camera");
}

void MainGameManager::ShowMusicIcons() {
    const int music = keys::Get(keys::musicMem);
    if (music != 0 && music != 1) return;
    SetActive(MusicOnImg, music == 0);
    SetActive(MusicOffImg, music == 1);
}

// ---------------------------------------------------------------- panels

void MainGameManager::GoToLvlSelect() {
    isInLvlSelect = !isInLvlSelect;
    SetActive(LvlSelectPnl, isInLvlSelect);
    SetActive(MainMenuPnl, !isInLvlSelect);
}

void MainGameManager::GoToInfinite() {
    enterInfinity = true;
    if (vantorra::CanvasPreserver* carrier = CanvasPreserver.get())
        carrier->StartFade();
    else
        ChangeScene(kInfinityScene);  // no carrier, no cover to wait for
}

void MainGameManager::GoToEditor() {
    enterEditor = true;
    if (vantorra::CanvasPreserver* carrier = CanvasPreserver.get())
        carrier->StartFade();
    else
        ChangeScene(kEditorScene);
}

void MainGameManager::GoToEditorBtnPnl() {
    const bool shown = Shown(EditorBtnPnl);
    SetActive(MainMenuPnl, shown);
    SetActive(EditorBtnPnl, !shown);
}

void MainGameManager::EditorGoToPnl(GameObject* panel) {
    SetActive(panel, true);
    SetActive(EditorBtnPnl, false);
}

void MainGameManager::BackFromMyEditorBtnPnl(GameObject* panel) {
    SetActive(panel, false);
    SetActive(EditorBtnPnl, true);
}

void MainGameManager::OpenPnl(GameObject* panel) { SetActive(panel, true); }
void MainGameManager::ClosePnl(GameObject* panel) { SetActive(panel, false); }
void MainGameManager::OpenPnlBtn(GameObject* panel) {
    if (panel) panel->SetActive(!panel->activeSelf());
}
void MainGameManager::QuitBtn() { SetActive(QuitPnl, true); }
void MainGameManager::CloseQuitBtn() { SetActive(QuitPnl, false); }
void MainGameManager::ExitGame() { engine::Application::Quit(); }

// ---------------------------------------------------------------- graphics

void MainGameManager::DisableEnableURP_PP() {
    engine::Camera* camera = CameraOf("Main Camera");
    if (!camera) return;
    camera->renderPostProcessing = !camera->renderPostProcessing;
    keys::Set(keys::PostProcess, camera->renderPostProcessing ? 1 : 0);
    SetActive(graphicsIndicator, camera->renderPostProcessing);
}

void MainGameManager::ChangeURPQuality(int level) {
    if (urpAsset) *urpAsset = RenderScaleOfQuality(level);
    keys::Set(keys::URPQuality, level);
    ShowQualityMarkers(level);
}

void MainGameManager::ShowQualityMarkers(int level) {
    for (size_t i = 0; i < QualityIndicator.size(); ++i)
        SetActive(QualityIndicator[i], static_cast<int>(i) == level);
}

void MainGameManager::CheckGraphics() {
    const bool on = keys::Get(keys::PostProcess) != 0;
    if (auto* camera = engine::FindObjectOfType<engine::Camera>()) camera->renderPostProcessing = on;
    SetActive(graphicsIndicator, on);
}

void MainGameManager::FreezeTime() {
    isNotPaused = !isNotPaused;
    Time::timeScale = isNotPaused ? menuScrollSpeed : 0.0f;
}

void MainGameManager::ShakeCamera(float intensity, float time) {
    if (engine::VirtualCamera* camera = virtualCamera.get()) camera->amplitudeGain = intensity;
    startingIntensity = intensity;
    shakerTimeTotal = shakerTimer = time;
}

// ---------------------------------------------------------------- themes

void MainGameManager::ChangeCol() {
    randomColor = DrawTheme();
    if (randomColor == prevRandColor) randomColor = DrawTheme();
    prevRandColor = randomColor;
    SetColor();
}

void MainGameManager::TakeThemeTexts() {
    const std::array<std::string, 4>& texts = randomColor == 2 ? hexColors2 : hexColors1;
    hexColorForGround = texts[static_cast<size_t>(PaletteEntry::Ground)];
    hexColorForWall = texts[static_cast<size_t>(PaletteEntry::Wall)];
    hexColorForObstacle = texts[static_cast<size_t>(PaletteEntry::Obstacle)];
    hexColorForPlatform = texts[static_cast<size_t>(PaletteEntry::Platform)];
}

void MainGameManager::SetColor() {
    TakeThemeTexts();
    ParseHexInto(hexColorForGround, groundColor);
    ParseHexInto(hexColorForWall, wallColor);
    ParseHexInto(hexColorForObstacle, obstacleColor);
    ParseHexInto(hexColorForPlatform, platformColor);
    PaintRun(ground.get(), Walls, objSpawner.get(), {groundColor, wallColor, obstacleColor, platformColor});
}

// ---------------------------------------------------------------- links

void MainGameManager::GoToYoutTube() { Links().OpenURL(videoChannelUrl); }
void MainGameManager::GoToTwitter() { Links().OpenURL(socialPageUrl); }

}  // namespace vantorra
