// The infinite run manager: scene start, the frame loop, palettes and the camera shake. The run's
// flow (start, pause, game over, replay, the ways back) and the switches are in
// game_manager_flow.cpp.
#include "infinite/game_manager.h"

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "infinite/infinite_random.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;

namespace {

// Takes references that may be empty: one without a live object is skipped, so panels and icons
// left unassigned in the scene do no harm.
void SetActive(const engine::Ref<GameObject>& object, bool value) {
    if (GameObject* go = object.get()) go->SetActive(value);
}

void ShowRounded(const engine::Ref<engine::Text>& label, float value) {
    if (engine::Text* text = label.get()) text->text = RoundedScoreText(value);
}

}  // namespace

GameManager::~GameManager() = default;

// The order of the steps matters: the palettes of step 6 must be filled before step 9 copies one
// of them, and the switches read in step 1 decide what steps 2 to 4 show.
void GameManager::Start() {
    // 1. Frame rate and the stored switches.
    engine::Application::targetFrameRate = 60;
    musicMem = keys::Get(keys::musicMem);
    graphMem = keys::Get(keys::graphMem);
    lightsMem = keys::Get(keys::lightsMem);
    // 2. Music.
    isMusicOn = musicMem != 1;
    if (engine::AudioSource* music = MainMusic.get()) {
        if (isMusicOn)
            music->Play();
        else
            music->Pause();
    }
    ApplyMusicImages();
    // 3. and 4. Graphics and lights.
    isGraphicsOn = graphMem != 1;
    // The two switches read an odd stored value differently: graphics are off just for 1, while
    // lights are on just for 0. A stored 2 would give graphics on and lights off.
    isLightsOn = lightsMem == 0;
    ApplyGraphicsAndLights();
    // 5. Scores.
    highScore = keys::Get(keys::highScore);
    score = 0.0f;
    ShowRounded(scoreTxt, score);
    ShowRounded(highScoreTxt, highScore);
    // 6. Palettes.
    hexColors1 = InfinitePalettes()[0];
    hexColors2 = InfinitePalettes()[1];
    hexColors3 = InfinitePalettes()[2];
    hexColors4 = InfinitePalettes()[3];
    // 7. The run waits for the start button.
    Time::timeScale = 0.0f;
    // Goes with the zero time scale above: the score and the speed-up test this flag, and
    // startGame() lifts both.
    isNotPaused = false;
    SetActive(MainMenuPnl, true);
    SetActive(highScoreText, true);
    SetActive(PauseBtn, false);
    SetActive(scoreText, false);
    SetActive(PausedPnl, false);
    SetActive(OverPnl, false);
    // 8. References and the objects a replay puts back.
    if (GameObject* holder = GameObject::Find("ObjectSpawner")) {
        objSpawner = holder->GetComponent<ObjectSpawner>();
        modeCon = holder->GetComponent<ModeController>();
    }
    // Records where these objects stand now, before the run moves them; ResetObjects() puts them
    // back there on a replay.
    for (const auto& ref : objectsResetingList)
        if (GameObject* go = ref.get()) AddObjectToReset(go->transform());
    if (GameObject* runner = GameObject::Find("Player")) player = runner;
    // 9. The first palette.
    randomColor = prevRandColor = InfiniteRandom::Range(1, 4);
    TakePaletteTexts();
}

void GameManager::Update() {
    const float dt = Time::deltaTime;
    // 1. Graphics and lights follow their switches.
    ApplyGraphicsAndLights();
    // 2. Score, growing with scaled time.
    if (isNotPaused) score += 100.0f * dt;
    ShowRounded(scoreTxt, score);
    ShowRounded(highScoreTxt, highScore);
    // 3. Speed-up.
    if (isNotPaused) {
        // Counts scaled time, so the steps come faster as the run speeds up: at time scale 2, an
        // interval of 10 passes in 5 real seconds.
        timeSinceLastIncrease += dt;
        // The limit is tested before the step, so the last step can end up to one speedIncrement
        // above maxSpeed.
        if (timeSinceLastIncrease >= increaseInterval && Time::timeScale <= maxSpeed) {
            // The reached speed is kept in initialSpeed, not just in the time scale, because
            // resuming from a pause restores the scale from it.
            initialSpeed += speedIncrement;
            Time::timeScale = initialSpeed;
            timeSinceLastIncrease = 0.0f;
        }
    }
    // 4. Shake.
    if (shakerTimer > 0.0f) {
        shakerTimer -= dt;
        // k runs from 0 to 1 over the shake and the gain fades with it: intensity 4 over 2 s with
        // 0.5 s left gives k = 0.75 and a gain of 1. The frame that takes the timer to zero or
        // below clamps k to 1, which leaves the gain at exactly 0.
        const float k =
            shakerTimeTotal > 0.0f ? engine::mathf::Clamp01(1.0f - shakerTimer / shakerTimeTotal) : 1.0f;
        if (engine::VirtualCamera* camera = virtualCamera.get())
            camera->amplitudeGain = startingIntensity * (1.0f - k);
    }
    // 5. Palette.
    TakePaletteTexts();
    // Painting again in each frame lets objects that joined the spawner's lists since the last one
    // take the current colors.
    ApplyPalette();
}

// Numbers count from 1; one outside 2 to 4 falls back to the first palette.
const PaletteTexts& GameManager::PaletteOf(int number) const {
    switch (number) {
        case 2:
            return hexColors2;
        case 3:
            return hexColors3;
        case 4:
            return hexColors4;
        default:
            return hexColors1;
    }
}

void GameManager::TakePaletteTexts() {
    const PaletteTexts& texts = PaletteOf(randomColor);
    hexColorForGround = texts[static_cast<size_t>(PaletteEntry::Ground)];
    hexColorForWall = texts[static_cast<size_t>(PaletteEntry::Wall)];
    hexColorForObstacle = texts[static_cast<size_t>(PaletteEntry::Obstacle)];
    hexColorForPlatform = texts[static_cast<size_t>(PaletteEntry::Platform)];
    hexColorForPlayer = texts[static_cast<size_t>(PaletteEntry::Player)];
}

// A text that does not parse leaves its color as it was, so the previous palette's color stays in
// use for that part.
void GameManager::ApplyPalette() {
    ParseHexInto(hexColorForGround, groundColor);
    ParseHexInto(hexColorForWall, wallColor);
    ParseHexInto(hexColorForObstacle, obstacleColor);
    ParseHexInto(hexColorForPlatform, platformColor);
    ParseHexInto(hexColorForPlayer, playerColor);
    PaintRun(ground.get(), Walls, objSpawner.get(), {groundColor, wallColor, obstacleColor, platformColor});
    if (GameObject* runner = player.get())
        if (auto* sprite = runner->GetComponent<engine::SpriteRenderer>()) sprite->color = playerColor;
}

// A repeat is drawn again just once, so the same palette can still follow itself, with a chance of
// 1/4 * 1/4 = 1/16.
void GameManager::ChangeCol() {
    randomColor = InfiniteRandom::Range(1, 4);
    if (randomColor == prevRandColor) randomColor = InfiniteRandom::Range(1, 4);
    prevRandColor = randomColor;
}

// A new shake replaces one still running: intensity and duration both start over.
void GameManager::ShakeCamera(float intensity, float timer) {
    if (engine::VirtualCamera* camera = virtualCamera.get()) camera->amplitudeGain = intensity;
    startingIntensity = intensity;
    shakerTimeTotal = shakerTimer = timer;
}

// Works from the stored values, not the bool flags. TurnGraphics() itself swaps just the images;
// globalVol follows here on the next Update().
void GameManager::ApplyGraphicsAndLights() {
    const bool graphics = graphMem != 1;
    SetActive(globalVol, graphics);
    SetActive(GraphicsOnImg, graphics);
    SetActive(GraphicsOffImg, !graphics);
    const bool lights = lightsMem == 0;
    SetActive(PlayerSpotLight, lights);
    SetActive(LightsOnImg, lights);
    SetActive(LightsOffImg, !lights);
}

void GameManager::ApplyMusicImages() {
    SetActive(MusicOnImg, isMusicOn);
    SetActive(MusicOffImg, !isMusicOn);
}

}  // namespace vantorra
