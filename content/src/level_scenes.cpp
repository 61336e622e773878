// Registration of the level scenes, the built-in levels under the installed data folder, and a
// level file played straight from the command line.
#include "content/level_scenes.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/world.h"
#include "level_run_rig.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "play/in_game_manager.h"
#include "shell/canvas_preserver.h"

namespace vantorra::content {

namespace {

// Scene names a built-in level title must not take.
constexpr std::array<std::string_view, 8> kReservedScenes = {
    "MainMenu",         "EditorScene",   "CustomLevelScene", "ImportedLevelScene",
    "VantorraInfinity", kLevelFileScene, "Placeholder",      "PlayerTestScene"};

struct BuiltInState {
    bool loaded = false;
    std::vector<BuiltInLevel> levels;
};

BuiltInState& State() {
    static BuiltInState state;
    return state;
}

std::string BuiltInFolder() { return engine::paths::StreamingAssetsPath() + "levels/"; }

void LoadBuiltIns(BuiltInState& state) {
    state = BuiltInState{};
    state.loaded = true;
    std::vector<std::string> files;
    try {
        files = LevelStore::ListLevelFiles(BuiltInFolder());
    } catch (const LevelFileError& e) {
        engine::Log::Warning(std::string("No built-in levels: ") + e.what());
        return;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
        try {
            const LevelData level = ReadLevelJson(LevelStore::ReadLevelText(path));
            const bool reserved = std::find(kReservedScenes.begin(), kReservedScenes.end(), level.name) !=
                                  kReservedScenes.end();
            const bool taken = FindBuiltInLevel(level.name) != nullptr;
            if (!LevelStore::IsValidLevelName(level.name) || reserved || taken) {
                engine::Log::Warning("Built-in level " + path + " is left out: its title \"" + level.name +
                                     "\" cannot name a scene of its own");
                continue;
            }
            state.levels.push_back({level.name, path, level.comment, level.Difficulty});
        } catch (const LevelFileError& e) {
            engine::Log::Warning("Built-in level " + path + " is left out: " + e.what());
        }
    }
}

void BuildBuiltInScene(const std::string& title) {
    const BuiltInLevel* level = FindBuiltInLevel(title);
    if (!level) throw LevelFileError("no built-in level titled \"" + title + "\"");
    // The one read of this play: the rig builds the playfield from this record, and the level's
    // keys are formed from its title.
    const LevelData record = ReadLevelJson(LevelStore::ReadLevelText(level->path));
    level_run::BuildRunRig(level_run::RunKind{}, &record);
}

// The level file of kLevelFileScene: where its copy lives and what the carrier names.
struct LevelFilePlay {
    std::string folder;
    LevelData header;  // the record as read (the name, music, colour and background are used)
    PracticePlay practice = PracticePlay::None;
};

LevelFilePlay& FilePlay() {
    static LevelFilePlay play;
    return play;
}

void BuildLevelFileScene() {
    const LevelFilePlay& play = FilePlay();
    // The carrier names the level, as a level list would; it survives replays, so it is made once.
    CanvasPreserver* carrier = CanvasPreserver::Find();
    if (!carrier) carrier = BuildCanvasHolder();
    carrier->levelName = play.header.name;
    carrier->musicName = play.header.music;
    carrier->baseColor = play.header.baseColor;
    carrier->whichBackground = play.header.whichBackground;
    carrier->isPracticePlay = play.practice != PracticePlay::None;
    carrier->isPracticeManual = play.practice == PracticePlay::Manual;
    level_run::RunKind kind;
    kind.isCustomLevel = true;
    kind.levelFolderOverride = play.folder;
    level_run::BuildRunRig(kind);
}

}  // namespace

const std::vector<BuiltInLevel>& BuiltInLevels() {
    BuiltInState& state = State();
    if (!state.loaded) LoadBuiltIns(state);
    return state.levels;
}

void ReloadBuiltInLevels() { State().loaded = false; }

const BuiltInLevel* FindBuiltInLevel(const std::string& title) {
    BuiltInState& state = State();
    if (!state.loaded) LoadBuiltIns(state);
    for (const BuiltInLevel& level : state.levels)
        if (level.title == title) return &level;
    return nullptr;
}

void RegisterLevelScenes() {
    engine::SceneManager::Register(kCustomLevelScene, [] {
        level_run::RunKind kind;
        kind.isCustomLevel = true;
        level_run::BuildRunRig(kind);
    });
    engine::SceneManager::Register(kImportedLevelScene, [] {
        level_run::RunKind kind;
        kind.isCustomLevel = true;
        kind.isImportedTho = true;
        level_run::BuildRunRig(kind);
    });
    for (const BuiltInLevel& level : BuiltInLevels()) {
        const std::string title = level.title;
        engine::SceneManager::Register(title, [title] { BuildBuiltInScene(title); });
    }
}

std::string PrepareLevelFilePlay(const std::string& path, PracticePlay practice) {
    std::string text;
    try {
        text = LevelStore::ReadLevelText(path);
    } catch (const LevelFileError& e) {
        throw LevelFileError(path + " cannot be read: " + e.what());
    }
    LevelData level;
    try {
        level = ReadLevelJson(text);
    } catch (const LevelFileError& e) {
        throw LevelFileError(path + " is not a level file: " + e.what());
    }
    if (!LevelStore::IsValidLevelName(level.name))
        throw LevelFileError(path + " is not a playable level file: its level name \"" + level.name +
                             "\" cannot be a file name");
    // The copy keeps the text as it is, so the level's stored keys (which hold the text's length)
    // are those of the same file among the player's own levels.
    LevelFilePlay& play = FilePlay();
    play.folder = engine::paths::TemporaryCachePath() + "PlayedLevelFile/";
    LevelStore::EnsureFolder(play.folder);
    LevelStore::WriteLevelText(LevelStore::LevelFilePath(play.folder, level.name), text);
    play.header = std::move(level);
    play.practice = practice;
    engine::SceneManager::Register(kLevelFileScene, BuildLevelFileScene);
    return kLevelFileScene;
}

}  // namespace vantorra::content
