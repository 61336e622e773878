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

// The order here is the order in the level list. A title must equal the level name stored in the
// file, letter for letter, because LoadBuiltIns pairs entry and file by it. For a paired level the
// comment and difficulty come from this table, not from the file.
constexpr LvlItemSO kBuiltInLevelItems[] = {
    {"First Light", "Follow the light: slip through the gaps, then bounce from wall to wall.", 0, 1},
    {"Neon Ascent", "Six ways to rise: weave, zigzag, dash, fall, sling and hop to the top.", 0, 2},
    {"Mirror Garden", "Sling across the rows, ride the lines and let the mirrors turn you around.", 0, 3},
    {"Skyforge", "Dash from wall to wall, fall sideways, boost and warp up through the forge.", 0, 3},
    {"Undertow", "Two worlds, one tap: swap them on the beat to find the way through.", 0, 4},
    {"Overdrive", "Every mode at full speed, close together. It takes practice.", 0, 5},
};

// `loaded` is separate from the list because an empty list is a valid result: without it, a
// missing folder would be read again at every request.
struct BuiltInState {
    bool loaded = false;
    std::vector<BuiltInLevel> levels;
};

// Created at the first call, so it does not depend on the order in which other static objects are
// set up.
BuiltInState& State() {
    static BuiltInState state;
    return state;
}

// The parts are joined without a separator, so the assets path has to end with one.
std::string BuiltInFolder() { return engine::paths::StreamingAssetsPath() + "levels/"; }

// Fills the list in two groups: first the levels of the table in table order, then all others in
// path order. A file that cannot be used is logged and skipped, so one bad file does not cost the
// rest.
void LoadBuiltIns(BuiltInState& state) {
    state = BuiltInState{};
    // Set before any file is touched: if the listing below fails, the empty list counts as the
    // result and the warning is not repeated until a reload is asked for.
    state.loaded = true;
    std::vector<std::string> files;
    try {
        files = LevelStore::ListLevelFiles(BuiltInFolder());
    } catch (const LevelFileError& e) {
        engine::Log::Warning(std::string("No built-in levels: ") + e.what());
        return;
    }
    // Makes the outcome independent of the order the folder is listed in. It also decides between
    // two files with the same title: the one whose path sorts first is kept.
    std::sort(files.begin(), files.end());
    std::vector<BuiltInLevel> others;
    // One slot for each table entry, at the same index. A slot whose path is still empty after the
    // loop had no usable file.
    std::vector<BuiltInLevel> listed(std::size(kBuiltInLevelItems));
    auto taken = [&](const std::string& title) {
        auto same = [&](const BuiltInLevel& level) { return level.title == title; };
        return std::any_of(listed.begin(), listed.end(), same) ||
               std::any_of(others.begin(), others.end(), same);
    };
    for (const std::string& path : files) {
        try {
            const LevelData level = ReadLevelJson(LevelStore::ReadLevelText(path));
            const bool reserved = std::find(kReservedScenes.begin(), kReservedScenes.end(), level.name) !=
                                  kReservedScenes.end();
            // The title becomes the name of a scene in RegisterLevelScenes, so it must be valid,
            // not reserved and not in use already. A file whose level is called "MainMenu", for
            // example, is left out.
            if (!LevelStore::IsValidLevelName(level.name) || reserved || taken(level.name)) {
                engine::Log::Warning("Built-in level " + path + " is left out: its title \"" + level.name +
                                     "\" cannot name a scene of its own");
                continue;
            }
            const auto item = std::find_if(std::begin(kBuiltInLevelItems), std::end(kBuiltInLevelItems),
                                           [&](const LvlItemSO& i) { return i.Title == level.name; });
            if (item == std::end(kBuiltInLevelItems)) {
                // Not in the table, so the comment and difficulty stored in the file are used.
                others.push_back({level.name, path, level.comment, level.Difficulty});
            } else {
                // The distance from the table's start is the slot. "Neon Ascent" is entry 1 and
                // lands in listed[1], whatever its file is called.
                listed[static_cast<size_t>(item - std::begin(kBuiltInLevelItems))] = {
                    level.name, path, std::string(item->Comment), item->Difficulty};
            }
        } catch (const LevelFileError& e) {
            engine::Log::Warning("Built-in level " + path + " is left out: " + e.what());
        }
    }
    // Closes the gaps: a missing level is reported and takes no place in the final list.
    for (size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].path.empty()) {
            engine::Log::Warning("The built-in level \"" + std::string(kBuiltInLevelItems[i].Title) +
                                 "\" has no level file in " + BuiltInFolder());
            continue;
        }
        state.levels.push_back(std::move(listed[i]));
    }
    for (BuiltInLevel& level : others) state.levels.push_back(std::move(level));
}

// Runs whenever the scene is built. It looks the level up by title at that moment, so it works
// with the current list, and throws LevelFileError if the title is no longer in it.
void BuildBuiltInScene(const std::string& title) {
    const BuiltInLevel* level = FindBuiltInLevel(title);
    if (!level) throw LevelFileError("no built-in level titled \"" + title + "\"");
    // The one read of this play: the rig builds the playfield from this record, and the level's
    // keys are formed from its title.
    const LevelData record = ReadLevelJson(LevelStore::ReadLevelText(level->path));
    // The record is a local and ends with this function, so the rig may use the pointer only
    // during this call.
    level_run::BuildRunRig(level_run::RunKind{}, &record);
}

// The level file of kLevelFileScene: where its copy lives and what the carrier names.
struct LevelFilePlay {
    std::string folder;
    LevelData header;  // the record as read (the name, music, colour and background are used)
    PracticePlay practice = PracticePlay::None;
};

// Written by PrepareLevelFilePlay and read at each build of the scene. There is one such play at a
// time; preparing another file replaces it.
LevelFilePlay& FilePlay() {
    static LevelFilePlay play;
    return play;
}

void BuildLevelFileScene() {
    const LevelFilePlay& play = FilePlay();
    // The carrier names the level, as a level list would; it survives replays, so it is made once.
    CanvasPreserver* carrier = CanvasPreserver::Find();
    if (!carrier) carrier = BuildCanvasHolder();
    // The carrier is filled again at each build, also when it already existed, so it matches the
    // file prepared last.
    carrier->levelName = play.header.name;
    carrier->musicName = play.header.music;
    carrier->baseColor = play.header.baseColor;
    carrier->whichBackground = play.header.whichBackground;
    // None gives false and false, Manual gives true and true, and any other practice value gives
    // true and false.
    carrier->isPracticePlay = play.practice != PracticePlay::None;
    carrier->isPracticeManual = play.practice == PracticePlay::Manual;
    level_run::RunKind kind;
    // Played as a custom level: no record is handed to the rig, and the run controller loads the
    // copy from the folder set below.
    kind.isCustomLevel = true;
    kind.levelFolderOverride = play.folder;
    level_run::BuildRunRig(kind);
}

}  // namespace

std::span<const LvlItemSO> BuiltInLevelItems() { return kBuiltInLevelItems; }

// Reads the folder at the first call after start or after a reload. The reference stays valid, but
// its elements are replaced by the next load, so do not keep pointers to them across a reload.
const std::vector<BuiltInLevel>& BuiltInLevels() {
    BuiltInState& state = State();
    if (!state.loaded) LoadBuiltIns(state);
    return state.levels;
}

// Only marks the list as outdated; the old entries stay until the next lookup loads again. Scenes
// are not registered here, so a title that is new after a reload needs RegisterLevelScenes as
// well.
void ReloadBuiltInLevels() { State().loaded = false; }

// Returns null for an unknown title. The pointer leads into the shared list and holds until that
// list is loaded again.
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
        // An imported level sets both flags, not just its own.
        kind.isCustomLevel = true;
        kind.isImportedTho = true;
        level_run::BuildRunRig(kind);
    });
    for (const BuiltInLevel& level : BuiltInLevels()) {
        // The lambda keeps its own copy of the title, because the list entry it came from can be
        // gone after a reload.
        const std::string title = level.title;
        engine::SceneManager::Register(title, [title] { BuildBuiltInScene(title); });
    }
}

// Reads and checks the file completely before changing anything, so an unreadable or unsuitable
// file leaves an earlier play as it was. Each check throws LevelFileError with the path in front.
// The returned scene name is ready to be loaded.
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
    // The copy is named after the level, not after the source file, because the carrier later
    // passes on only the level's name. This must come before the move below, which empties
    // `level`.
    LevelStore::WriteLevelText(LevelStore::LevelFilePath(play.folder, level.name), text);
    play.header = std::move(level);
    play.practice = practice;
    // Registered last, when the copy and the header that the scene build relies on are in place.
    engine::SceneManager::Register(kLevelFileScene, BuildLevelFileScene);
    return kLevelFileScene;
}

}  // namespace vantorra::content
