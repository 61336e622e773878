#pragma once
// The scene "VantorraInfinity": the endless run with its runner, spawner and panels.
//
//   "Main Camera", "CM vcam1"      the camera and the virtual camera that follows the runner's
//                                  height (x stays put)
//     "Rig" (under "CM vcam1")     what rises with the view: "ObjectSpawner" (spawner, mode
//                                  controller, trigger area, spawn points), the side walls
//                                  "LeftWall" / "RightWall" ("Sidewall"), the destroyer
//                                  "ObjDestroyer" below the screen, the ground and the backdrop
//   "Player"                       the runner: PlayerCon, PlayerTriggerCol, tails, "PlayerSpotLight"
//   "Global Volume"                bloom (the graphics switch)
//   "MainMusic" (the looping music), "AdsManager" (ad pacing)
//   "Canvas"                       the run manager GameManager, its HUD and panels

namespace vantorra::content {

inline constexpr const char* kInfinityScene = "VantorraInfinity";

// Object names of the panels and controls (tests press them by name).
namespace infinity_ui {
inline constexpr const char* kMainMenuPnl = "MainMenuPnl";
inline constexpr const char* kStartBtn = "StartBtn";
inline constexpr const char* kStartMenuBtn = "StartMenuBtn";
inline constexpr const char* kMusicBtn = "MusicBtn";
inline constexpr const char* kGraphicsBtn = "GraphicsBtn";
inline constexpr const char* kLightsBtn = "LightsBtn";
inline constexpr const char* kPauseBtn = "PauseBtn";
inline constexpr const char* kPausedPnl = "PausedPnl";
inline constexpr const char* kResumeBtn = "ResumeBtn";
inline constexpr const char* kRestartBtn = "RestartBtn";
inline constexpr const char* kPauseMenuBtn = "PauseMenuBtn";
inline constexpr const char* kOverPnl = "OverPnl";
inline constexpr const char* kReplayBtn = "ReplayBtn";
inline constexpr const char* kOverBackBtn = "OverBackBtn";
inline constexpr const char* kOverMenuBtn = "OverMenuBtn";
inline constexpr const char* kScoreText = "ScoreText";
inline constexpr const char* kScoreTxt = "ScoreTxt";
inline constexpr const char* kHighScoreText = "HighScoreText";
inline constexpr const char* kHighScoreTxt = "HighScoreTxt";
}  // namespace infinity_ui

// Registers "VantorraInfinity".
void RegisterInfinityScene();

}  // namespace vantorra::content
