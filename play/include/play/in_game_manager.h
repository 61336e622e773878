#pragma once
// The controller of one level run, on the object named "GameCanvas" of every level scene: pause,
// finish, game over, practice checkpoints, camera and screen effects. The player controller and
// the player's contacts read its flags and change it only through its operations (game over,
// finish, camera shake, screen pulse, bloom fade, camera freezes, colour changes, checkpoints,
// time freeze).
//
// Its code is split by concern: the frame loop, the scene hooks and the editor's test play
// (in_game_manager.cpp), the run's bookkeeping of level, keys, music and attempts
// (in_game_run.cpp), the panels and their buttons (in_game_panels.cpp), the camera and screen
// effects (in_game_effects.cpp) and practice (in_game_practice.cpp).
//
// Three scene flags decide the kind of run: `isCustomLevel` (built from a level file at scene
// creation), `isImportedTho` (that file lies in the imported-levels folder) and `isTestPlay` (the
// editor's test play). Built-in levels set none: their level is scene content.
//
// What lasts across runs is stored: the level's best progress and attempts (progressKey(),
// attemptsKey()), "inLevelCounter" (attempts of this visit), "musicMem" and "PostProcess". Every
// run starts from a fresh scene load (replay reloads the scene), so all other state starts over.
//
// The frame loop (Update), in this order: the second camera copies the lens size; the music starts
// once; the finish line follows the player's x; camera freezes, framing, zoom and rotation; the
// attempt counter and progress; shake, colour change, pulse and death fade; the completion and
// game-over panels. (Portals that lost their exit remove themselves, levels/trigger_settings.h.)
//
// This file holds the whole data model of the run in its declaration order.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "levels/catalogue.h"

namespace engine {
class AudioClip;
class Camera;
class GameObject;
class Image;
class PostProcessVolume;
class Slider;
class SpriteRenderer;
class Text;
class Transform;
class VirtualCamera;
}  // namespace engine

namespace vantorra {

class AudioManager;
class CanvasPreserver;
class PlayerController;

class InGameManager : public engine::Component {
    ENGINE_COMPONENT(InGameManager)
   public:
    InGameManager() = default;
    InGameManager(const InGameManager&) = default;
    ~InGameManager() override;

    // ---- data model, in declaration order (scene references and values are set by the scene)
    engine::Ref<engine::GameObject> PausedPnl, PauseBtn, OverPnl, CompletePnl, AreYouSurePnl;
    engine::Ref<engine::GameObject> player;  // the object named "Player" outside test play
    engine::Ref<engine::Camera> secondCam;   // copies the lens size, carries the rotation effect
    engine::Ref<engine::GameObject> EditorManager, moveThingy, lookThiny, playerResetPos, CEETemplate,
        editorCanvas;
    engine::Ref<engine::GameObject> playerStuff;  // the player rig and its start point
    engine::Ref<engine::GameObject> UICamUnfreezer;
    engine::Ref<engine::GameObject> finishingSeq;
    // Shown instead of a run when a custom or imported level scene has no level to build (it was
    // started without the scene carrier, which names the level): a short message and the way back.
    engine::Ref<engine::GameObject> NoLevelPnl;
    bool isNotPaused = true;
    bool isGameFinished = false;
    bool isGameOver = false;
    bool isTestPlay = false, isCustomLevel = false, isImportedTho = false;
    engine::Color defaultColor, defaultTint;
    bool practiceMode = false, isPracticeManual = false;
    int checkPointClicksNumber = 0;  // taps between practice checkpoints
    int checkPointClicks = 0;        // countdown to the next tap checkpoint
    engine::Ref<engine::GameObject> checkPointTemplate;
    std::vector<engine::Ref<engine::GameObject>> checkPoints;  // oldest first
    engine::Ref<engine::GameObject> normalPause, practicePause, practicePauseManual;
    float defaultDeadZoneWidth = 0.0f, defaultSoftZoneWidth = 0.0f, fullDeadZoneWidth = 0.0f,
          fullSoftZoneWidth = 0.0f;
    // The framing of the virtual camera (our virtual camera frames its target itself).
    engine::Ref<engine::VirtualCamera> componentBase;
    engine::Ref<engine::Transform> thingForX;  // camera freeze target, or none
    bool camFrozenType1 = false, camFrozenType2 = false;
    bool setToResetPos = false;
    float defaultZoom = 18.0f;
    float testDelayTime = 0.1f;
    float defaultZoomLerpTime = 0.0f, zoomMagnitude = 0.0f, zoomLerpTime = 0.0f, zoomT = 0.0f;
    bool changeZoom = false, backToDefaultZoom = false;
    float rotateMagnitude = 0.0f, rotateLerpTime = 0.0f, rotateT = 0.0f;
    bool changeRotation = false;
    float positionT = 0.0f;
    bool repositionCam = false;
    engine::Ref<engine::GameObject> background;    // "BackgroundColor"
    engine::Ref<engine::GameObject> globalVolume;  // "Global Volume"
    // The volume whose bloom / chromatic aberration settings the effects change.
    engine::Ref<engine::PostProcessVolume> bloom, chromaticAberration;
    float lerpTime = 0.0f;
    engine::Color backgroundColor, tintColor;
    std::vector<engine::Ref<engine::GameObject>> colorChangerIcons, camChanger1Icons, camChanger2Icons,
        camPositionerIcons, camZoomerIcons, camRotateIcons, pulserIcons, FakeGrid;
    float t = 0.0f;
    bool changeColor = false;
    float pulseLerpTimeDown = 0.0f;
    bool pulseScreen = false;
    float pulseT = 0.0f, pulseValue = 0.0f, origionalBloomValue = 0.0f;
    engine::Ref<engine::Image> gameOverImage;
    float gameOverImageAlpha = 0.0f, killLerpTime = 0.0f;
    bool killBloom = false;
    float killT = 0.0f;
    float gameStartSpeed = 1.0f;  // time scale of a running level
    bool timeFrozen = false;
    float currentProgress = 0.0f;
    engine::Ref<engine::Text> gameOverProgressTxt, gameCompleteTxt, attemptTxt;
    engine::Ref<engine::Transform> startOfLvlPos;
    engine::Ref<engine::Transform> endOfLvlPos;
    engine::Ref<engine::Image> GameOverProgressFill, GameCompleteProgressFillbar;
    float startTime = 0.0f, startTimeForComplete = 0.0f;
    int attemptCounter = 0, attemptNo = 0, totalAttempts = 0;
    bool hasReset = false;
    engine::Ref<engine::GameObject> MusicOnImg, PracticeMusicOnImg, ManualPracticeMusicOnImg, MusicOffImg,
        PracticeMusicOffImg, ManualPracticeMusicOffImg;
    engine::Ref<engine::GameObject> PlayerSpotLight;
    engine::Ref<engine::PostProcessVolume> volume;
    engine::Ref<engine::SpriteRenderer> backgroundSprite;
    std::vector<engine::Ref<engine::SpriteRenderer>> AbstractBacks;
    engine::Ref<PlayerController> playerController;
    std::string ActiveScene;  // the running scene's name
    float shakerTimer = 0.0f, shakerTimeTotal = 0.0f, startingIntensity = 0.0f;
    engine::Ref<engine::VirtualCamera> virtualCamera;
    engine::Ref<AudioManager> audioMan;
    bool hasMusic = false;
    engine::Ref<engine::GameObject> finishLineTemplate;
    engine::Ref<engine::GameObject> finishLine;
    bool playSong = true;
    std::vector<BuildingObjectBase> objectTiles;
    std::vector<ObjBase> objectBaseObjects;
    std::vector<engine::Ref<engine::GameObject>> allStuff;
    engine::Ref<CanvasPreserver> canvasPreserver;
    std::shared_ptr<const engine::AudioClip> audioTest;
    engine::Ref<engine::GameObject> endPortalTemplate;
    bool BackGroundType2 = false;
    int whichBackground = 0;
    engine::Ref<engine::GameObject> Background1, Background2, Background3;
    float levelSize = 0.0f;
    engine::Ref<engine::GameObject> cam;
    engine::Ref<engine::Slider> movePlayerSlider, movePlayerSliderHorizontal;
    float startControlMode = 1.0f;
    engine::Ref<engine::Text> controlModeTxt;
    float lastXPos = 0.0f;
    // Scene. When not empty, the folder a custom level's file is
    // read from instead of the own-levels folder. A level file started from the command line is
    // copied to a private folder, so the player's own and imported levels stay untouched.
    std::string levelFolderOverride;
    // Scene. The music clips a custom level may name as its music (the game's music resources),
    // found by clip name.
    std::vector<std::shared_ptr<const engine::AudioClip>> musicLibrary;

    // ---- lifecycle
    // Scene creation, before any scene start of the scene: the carrier's practice flags; a custom
    // or imported level is built from its file (layers, objects, finish line, music, colours).
    // Without a carrier a custom or imported level has no level to build: the run is not started.
    void Awake() override;
    // Scene start: references, editor markers hidden, attempts shown, the music switch, panels.
    // With no level to build: the player stays hidden, no run control is shown, `NoLevelPnl` is.
    void Start() override;
    // The frame loop (see the top of this file); nothing while there is no level to build.
    void Update() override;
    // True when this custom or imported level scene has no level to build and runs nothing.
    bool levelMissing() const { return levelMissing_; }

    // ---- the run
    // Every death path calls this before the player's Die. Test play stops the test; practice does
    // nothing; a normal run ends in the game-over state: its attempt is counted (once, however
    // many deaths arrive), the progress stored when it beats the stored best, the level list of
    // the menu refreshed and the game-over panel shown.
    void gameOver();
    // The player reached the finish line: the run is finished from now on (the frame loop shows
    // the completion panel; in practice and test play it ends the run).
    void ReachFinishLine();

    // ---- practice checkpoints
    // Places a checkpoint marker at the player (nothing in manual practice).
    void SpawnCheckpoint();
    // A practice death puts the player back at the newest checkpoint (or at the start point in
    // manual practice); with no checkpoint the level restarts.
    void respawnToCheckPoint();
    // A tap in practice: a checkpoint at the first tap and then at every
    // (`checkPointClicksNumber` + 1)-th tap. Nothing outside practice.
    void CountCheckpointTap();

    // ---- camera and screen effects
    // Starts a shake of the virtual camera's noise that dies out linearly over `timer` seconds.
    // Does nothing in test play or practice.
    void ShakeCamera(float intensity, float timer);
    // The bloom intensity jumps to `pulseValue` and eases back to its original value.
    void PulseScreen();
    // Starts the death fade (bloom, chromatic aberration and the game-over image).
    void KillBloom();
    // Toggles the practice time freeze: time stops (time scale 0) until the next tap.
    void FreezeTime();
    // Starts the colour change toward `backgroundColor` and `tintColor` at `lerpTime` (nothing in
    // practice). The lerp always runs toward both current targets.
    void ChangeCol();
    // A colour changer passed: a colour change under way stops, `backgroundColor` and `tintColor`
    // take the targets given (a missing one keeps its last value), `lerpTime` the rate; then
    // ChangeCol.
    void PassColorChanger(std::optional<engine::Color> background, std::optional<engine::Color> tint,
                          float rate);
    // Camera freeze toggles. Each first switches the other type off and starts a return to the
    // default zoom; then its own type goes off (screen wrap off, target dropped; the target object
    // stays in the scene) or on (screen wrap on). Type 1 keeps the camera at the target's x while
    // it follows the player's height; type 2 stops the camera, which drifts toward the target's x.
    void FreezeCamType1();
    void FreezeCamType2();
    // A camera freezer of type 1 / 2 passed at `freezerPosition`: when that type of freeze is off,
    // a new empty scene object becomes the freeze target, at the freezer for type 1 and 10 units
    // above it for type 2; then the freeze toggles (FreezeCamType1 / FreezeCamType2).
    void PassCamFreezer1(engine::Vector3 freezerPosition);
    void PassCamFreezer2(engine::Vector3 freezerPosition);
    // A player death: both camera freezes end and their target is dropped. True when a freeze was
    // on (the dying player then turns its screen wrap off).
    bool EndCameraFreezes();
    // Starts a re-centring of the camera of 0.5 seconds (framing widths 0).
    void PositionCam();
    // Lens size back to `defaultZoom` at `defaultZoomLerpTime`; cancels a zoom change.
    void ReturnDefaultZoom();
    // Lens size toward `magnitude` at rate `lerpTime`; cancels a return to the default.
    void ChangeZoom(float magnitude, float lerpTime);
    // The second camera turns toward `magnitude` degrees about the view axis at rate `lerpTime`.
    void ChangeRotation(float magnitude, float lerpTime);
    // The music fade-out (not in test play or practice).
    void FadeOutAudio();
    // Shows the ending sequence and plays "Finishing".
    void EndingSequenceInit();

    // ---- panels and buttons (bound to the controls of the pause, game-over, completion and
    // confirmation panels)
    // Replay: reloads the scene; counts this run's attempt when no death counted it. Passes the
    // ad pacing gate first (see AdGateOpen). Nothing in test play.
    void replayGame();
    // Show / hide the confirmation panel `AreYouSurePnl`.
    void HomeBtn();
    void CloseHomeBtn();
    // Back to the main menu (the attempt counter of the visit restarts at 0); passes the ad gate.
    // A game started straight into a level (no menu scene) ends the program instead.
    void actuallyReturnToMenu();
    // The button of `NoLevelPnl`: back to the main menu the same way, with nothing counted or
    // stored and no ad gate (no run took place).
    void BackFromMissingLevel();
    // Pause toggle with `PausedPnl` / with the given practice panel.
    void pauseGameBtn();
    void practicePauseBtn(engine::GameObject* panel);
    // Shows the panel if it is hidden, hides it if it is shown.
    void OpenPnlBtn(engine::GameObject* panel);
    // Toggles the stored music switch "musicMem" with its images and the three volumes.
    void MusicBtn();
    // Stores 0 under the level's progress and attempts keys.
    void resetProgress();
    // Reloads the running scene.
    void ResetScene();

    // ---- practice (the start-point controls and checkpoint editing of practice play)
    // Reloads the scene when the ad gate is open; always counts an ad pacing action.
    void restartInPractice();
    // Destroys the newest checkpoint marker (nothing when there is none).
    void removeLastCheckPoint();
    void ResetPlayerPosition();
    void MovePlayerPos(float no);
    void ChangeMoverPlayerSlider(float no);
    void StartChangeXPos();
    void MovePlayerPosHorizontal();
    void SliderHoriBackToZero();
    void ChangeStartControlMode(int mode);

    // ---- editor test play (the editor scene's run: `isTestPlay`)
    // Starts or restarts a test from the start point `playerResetPos`: the player in mode 1 at the
    // start, the camera snapping onto it, every effect off, the music at the start point's time.
    // Ends every scene start of a test play; the restart button of the test's pause panel.
    void ResetTestPlay();
    // The editor button of the test's pause panel: the run's effects undone, its markers shown
    // again, the player rig hidden (a teleport under way ended first), the editor shown and the
    // run controller's object deactivated. Nothing of the test is stored.
    void BackToEditor();
    // The test stopped (the player died or reached the finish line) and waits on the pause panel
    // for a restart or the way back; `testPlayFinished` tells that it was the finish line.
    bool testPlayStopped() const { return testPlayStopped_; }
    bool testPlayFinished() const { return testPlayFinished_; }

    // ---- what the run stores
    // The level's stored keys: "LvlProgress" / "LvlAttempts" + the level name and the length of
    // its file (read once at scene creation) for custom and imported levels, + the scene name for
    // built-in levels. Empty when a custom level's file could not be read (nothing is stored then).
    const std::string& progressKey() const { return progressKey_; }
    const std::string& attemptsKey() const { return attemptsKey_; }
    // True when replay and return to the menu act now rather than only counting an ad pacing
    // action: the stored "IadCount" is above 0, or no built-in level was ever played ("HasPlayed"
    // 0), in which case the pacing never refills the countdown and the gate stays open.
    static bool AdGateOpen();
    // A percentage as the game-over and completion panels show it: rounded to the nearest integer
    // with halves to the even neighbour (57.5 shows as 58, 56.5 as 56), no decimals, then "%".
    static std::string PercentText(float value);

   private:
    // ---- shared by the files (in_game_manager.cpp)
    // The lead of the player (the controller's `mode1PlayerLead`).
    engine::GameObject* PlayerLead() const;
    void PlaceLeadOnPlayer();

    // ---- the run's bookkeeping (in_game_run.cpp)
    // Scene creation of a custom or imported level: the level from its file, music, colours.
    void BuildLevelFromFile();
    // Forms the stored keys of the level (reads a custom level's file once).
    void FormLevelKeys(const std::string& fileText);
    // Scene start parts.
    void StartRun();
    void HideEditorMarkers();
    void ShowEditorMarkers();
    // Frame parts.
    void StartMusicOnce();
    void UpdateAttemptsAndProgress();
    // Counts one attempt: "inLevelCounter" and the level's attempts key, then the
    // menu's level list of this kind is refreshed through the carrier.
    void CountAttempt();
    void RefreshLevelList();
    void PlayInterAd();

    // ---- panels (in_game_panels.cpp)
    // Loads "MainMenu" and shows the carrier's menu canvas; without a menu scene the program ends.
    void LoadMainMenu();
    // Scene start without a level to build: `NoLevelPnl` instead of the run.
    void ShowLevelMissing();
    void ApplyMusicSwitch(int musicMem);
    void UpdateCompletionPanel();
    void UpdateGameOverPanel();

    // ---- camera and screen effects (in_game_effects.cpp), frame parts in the order of the loop
    void UpdateCameraFraming(float dt);
    void UpdateZoomAndRotation(float dt);
    // Shake, colour change, bloom pulse and death fade.
    void UpdateScreenEffects(float dt);
    void UpdateColorChange(float dt);
    engine::VirtualCamera* Framing() const;
    void SetScreenWrap(bool on);
    // The freeze toggle of FreezeCamType1 / FreezeCamType2 with their own and the other flag.
    void ToggleCamFreeze(bool& own, bool& other);

    // ---- editor test play (in_game_manager.cpp)
    // The player and its lead and look director at the start point.
    void PlaceRigAtTestStart();
    // Lens size, zoom, rotation and colour effects, background colours, bloom, screen wrap and the
    // camera freezes back to the level's start.
    void ResetTestViewAndEffects();
    void HideWrapLines();

    // ---- practice (in_game_practice.cpp)
    void ResetToStartPointInManualPractice();

    std::string progressKey_, attemptsKey_;
    bool levelMissing_ = false;
    bool testPlayStopped_ = false, testPlayFinished_ = false;
};

}  // namespace vantorra
