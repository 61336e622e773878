#pragma once
// The level scenes: "CustomLevelScene" (the player's own levels), "ImportedLevelScene" (imported
// and downloaded levels) and one scene per built-in level, each with the whole run rig. A
// built-in level is a level file under the installed data folder's "levels/" folder, played in a
// scene named after its title (the level's name).
//
// The carrier ("CanvasHolder") names the custom or imported level to play (`levelName`, with its
// music, base colour and background); the built-in scenes need no carrier.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorra::content {

inline constexpr const char* kCustomLevelScene = "CustomLevelScene";
inline constexpr const char* kImportedLevelScene = "ImportedLevelScene";
// The scene of a level file started from the command line (see PrepareLevelFilePlay).
inline constexpr const char* kLevelFileScene = "LevelFileScene";

// The description of a built-in level in the built-in level list.
struct LvlItemSO {
    std::string_view Title;    // the level's title: the name in its level file and its scene's name
    std::string_view Comment;  // shown in the list (and written into the level file)
    int32_t Completion = 0;    // not used by the lists
    int32_t Difficulty = 0;    // number of star marks
};

// The built-in level list, in the order the list shows it: from the first level, which a new
// player finishes in a few tries, to the last, which takes practice. Their level files are
// assets/levels/<Title>.json, made by vantorra-make-levels (content/tools).
std::span<const LvlItemSO> BuiltInLevelItems();

// The header of a built-in level, as the level list shows it.
struct BuiltInLevel {
    std::string title;       // the level's name, which is also its scene's name
    std::string path;        // the level file
    std::string comment;     // the record's comment
    int32_t difficulty = 0;  // the record's Difficulty (number of star marks)
};

// The built-in levels: every file of StreamingAssetsPath() + "levels/" that reads as a level whose
// name is a valid level name and no other scene's name; first the levels of BuiltInLevelItems() in
// its order (with its comments and difficulties), then any other such file by file name order
// (with the header of its record). Files that do not qualify are logged and left out, and so is a
// listed level whose file is missing. Each file is read once, on first use (registering the level
// scenes at start-up), and again only after ReloadBuiltInLevels(); the list and look-ups read
// nothing. Playing a built-in level reads its file once more, for its playfield.
const std::vector<BuiltInLevel>& BuiltInLevels();
void ReloadBuiltInLevels();
// The built-in level titled `title`, or nullptr.
const BuiltInLevel* FindBuiltInLevel(const std::string& title);

// Registers "CustomLevelScene", "ImportedLevelScene" and the built-in levels' scenes.
void RegisterLevelScenes();

// How a level file started from the command line is played: a normal run, checkpoint practice
// (--practice) or manual practice (--practice-manual).
enum class PracticePlay { None, Checkpoints, Manual };

// Prepares playing the level file at `path` directly (the game's --play): reads and checks it
// (a level file whose level name can be a file name), copies its text unchanged into a private
// folder of the temporary cache (the player's own and imported levels are not touched) and
// registers kLevelFileScene, which plays it as a custom level with a carrier naming it and
// carrying the practice flags of `practice` (kept for every reload of the scene). Returns the
// scene to load. Throws LevelFileError with a message for the player when the file cannot be
// read, is not a level file, or names the level with a name that cannot be a file name.
std::string PrepareLevelFilePlay(const std::string& path, PracticePlay practice = PracticePlay::None);

}  // namespace vantorra::content
