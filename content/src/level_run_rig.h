#pragma once
// The run rig of the level scenes ("CustomLevelScene", "ImportedLevelScene", the built-in levels
// and a level file started from the command line): cameras, post-processing, background, the 22
// tilemap layers and the object holder, the player rig, sounds, ad pacing and "GameCanvas" with the
// run controller and its panels. Internal to content/.

#include <string>

namespace engine {
class GameObject;
}
namespace vantorra {
class InGameManager;
struct LevelData;
}  // namespace vantorra

namespace vantorra::content::level_run {

// Object names of the run's panels and controls (tests press them by name).
inline constexpr const char* kPauseBtn = "PauseBtn";
inline constexpr const char* kPausedPnl = "PausedPnl";
inline constexpr const char* kResumeBtn = "ResumeBtn";
inline constexpr const char* kPauseReplayBtn = "PauseReplayBtn";
inline constexpr const char* kPauseHomeBtn = "PauseHomeBtn";
inline constexpr const char* kMusicBtn = "MusicBtn";
inline constexpr const char* kResetProgressBtn = "ResetProgressBtn";
inline constexpr const char* kOverPnl = "OverPnl";
inline constexpr const char* kOverReplayBtn = "OverReplayBtn";
inline constexpr const char* kOverHomeBtn = "OverHomeBtn";
inline constexpr const char* kCompletePnl = "CompletePnl";
inline constexpr const char* kCompleteReplayBtn = "CompleteReplayBtn";
inline constexpr const char* kCompleteHomeBtn = "CompleteHomeBtn";
inline constexpr const char* kAreYouSurePnl = "AreYouSurePnl";
inline constexpr const char* kYesBtn = "YesBtn";
inline constexpr const char* kNoBtn = "NoBtn";
inline constexpr const char* kNoLevelPnl = "NoLevelPnl";
inline constexpr const char* kNoLevelMenuBtn = "NoLevelMenuBtn";

// What kind of level the rig plays.
struct RunKind {
    bool isCustomLevel = false;
    bool isImportedTho = false;
    // A custom level read from this folder instead of the own levels (command-line play).
    std::string levelFolderOverride;
};

// Builds the whole rig in the running World and returns the run controller. For a built-in
// level, `builtIn` is its record as read from its file: the level is built into the scene here (it
// is scene content) without reading the file again; custom and imported levels are loaded by the
// run controller at scene creation.
InGameManager* BuildRunRig(const RunKind& kind, const LevelData* builtIn = nullptr);

// "GameCanvas": the Canvas, the run controller and every panel, with the controller's references
// to them set.
InGameManager* BuildGameCanvas();

}  // namespace vantorra::content::level_run
