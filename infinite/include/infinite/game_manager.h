#pragma once
// The infinite run manager, on the object "Canvas" of the scene "VantorraInfinity": the start
// panel, score and high score, the speed-up, the palette colouring, pause, game over, replay with
// a reset of the scene's objects, the ways back to the menu, the music, graphics and lights
// switches, and the camera shake.
//
// States: waiting (scene start: time scale 0, the start panel) -> running (startGame) <-> paused
// (pauseGameBtn / FreezeTime: time scale 0) ; running -> game over (the runner's death: the score
// freezes, time keeps its scale) -> running again (replayGame), or the start panel (returnToMenu),
// or the main menu (actuallyReturnToMenu).
//
// The time scale is the run's speed and its pause switch at once: the run starts at speed 1 and
// gains 0.1 every 15 s of running time while the time scale is at most 2 (single-precision sums,
// so the top speed is 2.0000002); pausing sets it to 0 and resuming back to the current speed.
//
// Stored: "highScore" (the best score), the switches "musicMem", "graphMem", "lightsMem" (0 on,
// 1 off; shared with the main menu). The start and replay buttons pass the ad pacing gate of the
// level run (AdsManager): they act while the stored countdown "IadCount" is above 0 or no built-in
// level was played yet; otherwise a press only counts a paced action, which refills the countdown,
// and the next press acts.

#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/player_input.h"
#include "infinite/palette.h"
#include "play/player_trigger_col.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
class Transform;
class VirtualCamera;
}  // namespace engine

namespace vantorra {

class ModeController;
class ObjectSpawner;

class GameManager : public SwitcherColorTarget {
    ENGINE_COMPONENT(GameManager)
   public:
    GameManager() = default;
    GameManager(const GameManager&) = default;
    ~GameManager() override;

    // ---- fields, in declaration order ("scene": set up by the scene, never assigned here)
    engine::Ref<engine::GameObject> MainMenuPnl, PausedPnl, PauseBtn, OverPnl;  // scene
    engine::Ref<engine::GameObject> player;                                     // the runner "Player"
    engine::Ref<ObjectSpawner> objSpawner;
    engine::Ref<ModeController> modeCon;
    bool isNotPaused = false;                // the run is running (score and speed-up advance)
    engine::PlayerInput playerInput;         // not used
    engine::Vector2 mousePos;                // not used
    bool holding = false;                    // not used
    int randomColor = 1, prevRandColor = 1;  // current palette 1..4 and the previous one
    engine::Color groundColor, wallColor, obstacleColor, platformColor, playerColor;
    PaletteTexts hexColors1, hexColors2, hexColors3, hexColors4;
    std::string hexColorForGround, hexColorForWall, hexColorForObstacle, hexColorForPlatform,
        hexColorForPlayer;
    engine::Ref<engine::GameObject> ground;              // scene; the ground sprite
    std::vector<engine::Ref<engine::GameObject>> Walls;  // scene; wall sprites or images
    std::vector<engine::Ref<engine::Transform>> objectsToReset;
    std::vector<engine::Vector3> initialPositions;
    std::vector<float> initialRotations;                               // degrees about the view axis
    std::vector<engine::Ref<engine::GameObject>> objectsResetingList;  // scene
    float initialSpeed = 1.0f;  // current speed (time scale) of the run
    float timeSinceLastIncrease = 0.0f;
    float increaseInterval = 15.0f;
    float speedIncrement = 0.1f;
    float maxSpeed = 2.0f;
    float highScore = 0.0f, score = 0.0f;
    engine::Ref<engine::Text> scoreTxt, highScoreTxt;          // scene
    engine::Ref<engine::GameObject> scoreText, highScoreText;  // scene
    engine::Ref<engine::GameObject> MusicOnImg, MusicOffImg, GraphicsOnImg, GraphicsOffImg, LightsOnImg,
        LightsOffImg;                                 // scene
    engine::Ref<engine::AudioSource> MainMusic;       // scene
    engine::Ref<engine::GameObject> globalVol;        // scene; the post-processing volume
    engine::Ref<engine::GameObject> PlayerSpotLight;  // scene; the runner's light
    bool isMusicOn = true, isGraphicsOn = true, isLightsOn = true;
    int musicMem = 0, graphMem = 0, lightsMem = 0;  // stored switch values: 0 on, 1 off
    float shakerTimer = 0.0f, shakerTimeTotal = 0.0f, startingIntensity = 0.0f;
    engine::Ref<engine::VirtualCamera> virtualCamera;  // scene

    // ---- framework calls
    // Scene start: switches, high score, palettes, the waiting state, references, a palette.
    void Start() override;
    // Every frame: graphics and lights follow their switches, score, speed-up, shake, palette.
    void Update() override;

    // ---- operations (buttons, the runner, the switcher contacts)
    // Starts the run (see the file comment for the ad pacing gate).
    void startGame();
    // Pause toggle with the pause panel; FreezeTime is the same toggle without it.
    void pauseGameBtn();
    void FreezeTime();
    // The runner died: the run stops; the score is stored as the high score when it beat it.
    void gameOver();
    // A new run in the same scene: the scene's objects reset, new families and palette, start.
    void replayGame();
    // Registered objects back to their places, everything spawned destroyed, speed 1, modes reset.
    void ResetObjects();
    void AddObjectToReset(engine::Transform* objectToReset);
    // Back to the start panel: the infinite scene is loaded again.
    void returnToMenu();
    // The main menu (a game started straight into the infinite mode, with no menu, ends instead).
    void actuallyReturnToMenu();
    // A switcher was passed: a new palette, different from the previous one at the first draw
    // (the second draw may repeat it).
    void ChangeCol() override;
    Kind switcherColorKind() const override { return Kind::GameManager; }
    // The virtual camera's noise jumps to `intensity` and dies out linearly over `timer` seconds.
    void ShakeCamera(float intensity, float timer);
    void StopShake() {}
    // The switches; each stores its new value at once.
    void TurnMusic();
    void TurnGraphics();
    void TurnOnLights();

    // The palette texts of palette `number` (1..4).
    const PaletteTexts& PaletteOf(int number) const;

   private:
    void ApplyGraphicsAndLights();
    void ApplyMusicImages();
    void TakePaletteTexts();
    void ApplyPalette();
    // True when the start and replay buttons act now (the ad pacing gate is open); a closed gate
    // counts a paced action, so that the next press acts.
    static bool PassAdGate();
};

}  // namespace vantorra
