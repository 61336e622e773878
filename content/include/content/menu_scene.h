#pragma once
// The scene "MainMenu": the menu panels over a background run that rises by itself.
//
//   "CanvasHolder"                 the scene carrier (made with the first menu, kept afterwards),
//     "CarrierCanvas"              the panels that live through scene changes: the level
//                                  selection with its lists, the own levels, the online lists and
//                                  the appearance settings with their live previews
//     "PlayGamesManager"           the games-service sign-in, once per run
//   "Main Camera", "CM vcam1"      the camera and the virtual camera that follows the mover
//     "Rig" (under "CM vcam1")     "ObjectSpawner" (the infinite mode's spawner), the side walls,
//                                  the destroyer, the floor "Floor" and the backdrop
//   "Mover"                        MenuMover, the switcher contact and the light "MoverSpotLight"
//   "Global Volume"                post-processing (bloom, colour fringes)
//   "MenuMusic"                    the menu music
//   "Canvas"                       MainGameManager with the main, editor, settings, quit and
//                                  rating panels; Esc (BackKey) goes back one panel

namespace vantorra::content {

inline constexpr const char* kMenuScene = "MainMenu";

// Object names of the panels and controls (tests press them by name).
namespace menu_ui {
// the menu's own canvas
inline constexpr const char* kMainMenuPnl = "MainMenuPnl";
inline constexpr const char* kPlayBtn = "PlayBtn";
inline constexpr const char* kInfiniteBtn = "InfiniteBtn";
inline constexpr const char* kEditorBtn = "EditorBtn";
inline constexpr const char* kSettingsBtn = "SettingsBtn";
inline constexpr const char* kQuitBtn = "QuitBtn";
inline constexpr const char* kMusicBtn = "MenuMusicBtn";
inline constexpr const char* kYouTubeBtn = "YouTubeBtn";
inline constexpr const char* kTwitterBtn = "TwitterBtn";
inline constexpr const char* kIndicatorImg = "SignedInIndicator";
inline constexpr const char* kEditorBtnPnl = "EditorBtnPnl";
inline constexpr const char* kNewLevelBtn = "NewLevelBtn";
inline constexpr const char* kMyLevelsBtn = "MyLevelsBtn";
inline constexpr const char* kMyUploadsBtn = "MyUploadsBtn";
inline constexpr const char* kEditorBackBtn = "EditorBackBtn";
inline constexpr const char* kQuitPnl = "QuitPnl";
inline constexpr const char* kExitBtn = "ExitBtn";
inline constexpr const char* kStayBtn = "StayBtn";
inline constexpr const char* kSettingsPnl = "SettingsPnl";
inline constexpr const char* kPostProcessBtn = "PostProcessBtn";
inline constexpr const char* kGraphicsIndicator = "PostProcessOn";
inline constexpr const char* kQualityBtn = "QualityBtn";        // + the level, 0 to 4
inline constexpr const char* kQualityMarker = "QualityMarker";  // + the level, 0 to 4
inline constexpr const char* kAppearanceBtn = "AppearanceBtn";
inline constexpr const char* kSettingsBackBtn = "SettingsBackBtn";
inline constexpr const char* kRatePnl = "RatePnl";
inline constexpr const char* kRateBtn = "RateBtn";
inline constexpr const char* kRateLaterBtn = "RateLaterBtn";
inline constexpr const char* kRateNeverBtn = "RateNeverBtn";
// the carrier's canvas
inline constexpr const char* kLvlSelectPnl = "LvlSelectPnl";
inline constexpr const char* kLevelLists = "LevelLists";  // where the level lists go
inline constexpr const char* kOnlineLvlsBtn = "OnlineLvlsBtn";
inline constexpr const char* kSavedLvlsBtn = "SavedLvlsBtn";
inline constexpr const char* kSignInTxt = "SignInTxt";
inline constexpr const char* kLvlSelectBackBtn = "LvlSelectBackBtn";
inline constexpr const char* kMyLevelsPnl = "MyLevelsPnl";
inline constexpr const char* kMyLevelsBackBtn = "MyLevelsBackBtn";
inline constexpr const char* kOnlineLvlsPnl = "OnlineLvlsPnl";
inline constexpr const char* kSavedLvlsPnl = "SavedLvlsPnl";
inline constexpr const char* kMyUploadsPnl = "MyUploadsPnl";
inline constexpr const char* kAppearancePnl = "AppearancePnl";
inline constexpr const char* kAppearanceBackBtn = "AppearanceBackBtn";
inline constexpr const char* kResetAppearanceBtn = "ResetAppearanceBtn";
inline constexpr const char* kPlayerSwatch = "PlayerSwatch";
inline constexpr const char* kTrailPreview1 = "TrailPreview1";
inline constexpr const char* kTrailPreview2 = "TrailPreview2";
inline constexpr const char* kAppearancePages = "AppearancePages";  // the swipeMenu
inline constexpr const char* kPageTab = "PageTab";                  // + the page, 0 to 2
}  // namespace menu_ui

// Registers "MainMenu".
void RegisterMenuScene();

}  // namespace vantorra::content
