#pragma once
// The main menu's controller, on the object "Canvas" of the scene "MainMenu": it switches the
// menu's panels, applies the graphics settings (post-processing of the main camera and the render
// scale of five quality levels), colours the background run with one of two themes, starts the
// infinite mode and the editor through a fade of the scene carrier, enables the online level
// buttons once the games service has signed in, and quits the program.
//
// The background run is the infinite mode's spawner ("ObjectSpawner") rising with a mover
// (MenuMover) that the virtual camera "CM vcam1" follows; the controller looks its objects up by
// name again every frame ("ObjectSpawner", "Floor", "Global Volume", "MoverSpotLight",
// "CM vcam1"). Its buttons play no click sound.
//
// Stored: "PostProcess" (1 on, 0 off), "URPQuality" (the quality level), "inLevelCounter" (0 at
// every menu start); read: "musicMem" (the music icons), "Logged" (the online buttons).

#include <array>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "play/player_trigger_col.h"
#include "shell/canvas_preserver.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace vantorra {

class ObjectSpawner;

// The maker's pages the menu links to (configuration; a scene may set others).
inline constexpr const char* kVideoChannelUrl = "https://www.youtube.com/@vantorragame";
inline constexpr const char* kSocialPageUrl = "https://twitter.com/vantorragame";

inline constexpr const char* kMainMenuScene = "MainMenu";
inline constexpr const char* kInfinityScene = "VantorraInfinity";
inline constexpr const char* kEditorScene = "EditorScene";

// The render scale of a quality level: 0 -> 0.2, 1 -> 0.5, 2 -> 1, 3 -> 1.5, 4 -> 2, any other 1.
float RenderScaleOfQuality(int level);

class MainGameManager : public SwitcherColorTarget {
    ENGINE_COMPONENT(MainGameManager)
   public:
    MainGameManager() = default;
    MainGameManager(const MainGameManager&) = default;
    ~MainGameManager() override;

    // ---- fields, in declaration order ("scene": set up by the scene)
    engine::Ref<engine::GameObject> MainMenuPnl;  // scene
    engine::Ref<ObjectSpawner> objSpawner;        // the background run's spawner ("ObjectSpawner")
    engine::Ref<engine::GameObject> QuitPnl, LvlSelectPnl, EditorBtnPnl;  // scene
    // Where the render scale lives (the render pipeline's settings).
    float* urpAsset = &engine::RenderSettings::renderScale;
    engine::Ref<vantorra::CanvasPreserver> CanvasPreserver;  // scene; the scene carrier
    bool isNotPaused = false;                                // the background run is moving
    bool isInLvlSelect = false;                              // the level selection panel is shown
    bool enterInfinity = false, enterEditor = false;         // a fade to that scene is under way
    engine::Ref<engine::Button> OnlineLvlsBtn, SavedLvlsBtn, MyUploadsBtn;  // scene
    engine::Ref<engine::GameObject> IndicatorImg;                           // scene; signed in
    int randomColor = 1, prevRandColor = 1;                                 // theme 1 or 2
    engine::Color groundColor, wallColor, obstacleColor, platformColor;
    // Theme colour lists in the order ground, wall, obstacle, platform (hexadecimal, no "#").
    std::array<std::string, 4> hexColors1, hexColors2;
    std::string hexColorForGround, hexColorForWall, hexColorForObstacle, hexColorForPlatform;
    engine::Ref<engine::GameObject> ground;                   // the floor ("Floor")
    std::vector<engine::Ref<engine::GameObject>> Walls;       // scene; coloured by the theme
    float menuScrollSpeed = 1.0f;                             // the menu's time scale
    engine::Ref<engine::GameObject> MusicOnImg, MusicOffImg;  // scene
    engine::Ref<engine::GameObject> globalVol;                // "Global Volume"
    engine::Ref<engine::GameObject> PlayerSpotLight;          // "MoverSpotLight"
    float shakerTimer = 0.0f, shakerTimeTotal = 0.0f, startingIntensity = 0.0f;
    engine::Ref<engine::VirtualCamera> virtualCamera;   // "CM vcam1"
    engine::Ref<engine::GameObject> graphicsIndicator;  // scene; shown while post-processing is on
    std::vector<engine::Ref<engine::GameObject>> QualityIndicator;  // scene; one marker per level
    std::string videoChannelUrl = kVideoChannelUrl;
    std::string socialPageUrl = kSocialPageUrl;

    // ---- framework calls
    // Menu start: "inLevelCounter" 0, music icons, themes, look-ups, graphics and quality from
    // the stored values, a theme drawn and shown, the background run moving. A level selection
    // panel left open (the carrier keeps it when a level was started from it) stays open.
    void Start() override;
    // Every frame: online buttons, look-ups, music icons, camera shake, and the scene change once
    // the carrier's cover is complete.
    void Update() override;

    // ---- button operations
    // Toggles between the level selection panel and the main panel.
    void GoToLvlSelect();
    // Starts the fade to the infinite mode / the editor ("EditorScene" is loaded once the cover
    // is complete). GoToEditor is also the own-level list's way to edit a level.
    void GoToInfinite();
    void GoToEditor();
    // The editor panel shown (main panel hidden), or the reverse when it is shown.
    void GoToEditorBtnPnl();
    // `panel` shown and the editor panel hidden; and back.
    void EditorGoToPnl(engine::GameObject* panel);
    void BackFromMyEditorBtnPnl(engine::GameObject* panel);
    void OpenPnl(engine::GameObject* panel);
    void ClosePnl(engine::GameObject* panel);
    void OpenPnlBtn(engine::GameObject* panel);  // toggles it
    void QuitBtn();
    void CloseQuitBtn();
    void ExitGame();
    // Post-processing of "Main Camera" on / off, stored in "PostProcess" (1 on, 0 off).
    void DisableEnableURP_PP();
    // The render scale of `level` (RenderScaleOfQuality), the level stored in "URPQuality", the
    // markers refreshed (the one of `level` shown; none for a level outside 0 to 4).
    void ChangeURPQuality(int level);
    // "PostProcess" applied to the first camera found; graphicsIndicator shown exactly when on.
    void CheckGraphics();
    // The background run paused (time scale 0) or moving again (menuScrollSpeed).
    void FreezeTime();
    // The virtual camera's noise jumps to `intensity` and dies out linearly over `time` seconds.
    void ShakeCamera(float intensity, float time);
    // A switcher was passed: the other theme, unless the second draw repeats; then SetColor.
    void ChangeCol() override;
    Kind switcherColorKind() const override { return Kind::MainGameManager; }
    // The current theme on the floor, the walls and the spawned obstacles and platforms.
    void SetColor();
    // The maker's video channel and social page in the device's browser.
    void GoToYoutTube();
    void GoToTwitter();

    // The menu controller of the loaded menu, or nullptr.
    static MainGameManager* Find();

   private:
    void LookUpRun();
    void ShowMusicIcons();
    void ShowQualityMarkers(int level);
    void TakeThemeTexts();
    void ChangeScene(const char* scene);
};

}  // namespace vantorra
