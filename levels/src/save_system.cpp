/*
 * Keeps named text saves as .txt files in one folder under the streaming assets path. Saving and
 * loading both go through Init, which creates the folder the first time; that flag and the cached
 * folder path live in one shared state. Save and Load check the name before it is joined to the
 * path, and a save that may not overwrite looks for a free numbered name.
 */
#include "levels/save_system.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/paths.h"
#include "file_io.h"
#include "levels/level_store.h"

namespace vantorra {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSaveExtension = "txt";
constexpr std::string_view kSaveSuffix = ".txt";

struct SaveState {
    bool isInit = false;
    std::optional<std::string> saveFolder;
};

SaveState& State() {
    static SaveState state;
    return state;
}

std::string PathOf(std::string_view name) {
    std::string path = SaveSystem::SaveFolder();
    path.append(name).append(".").append(kSaveExtension);
    return path;
}

bool Exists(const std::string& path) {
    std::error_code error;
    // Links are not followed, so a link whose target is gone still counts as an existing name.
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

std::string SaveSystem::SaveFolder() {
    SaveState& state = State();
    if (!state.saveFolder) {
        std::string base = engine::paths::StreamingAssetsPath();
        while (!base.empty() && base.back() == '/') base.pop_back();
        state.saveFolder = base.append("/Saves/");
    }
    return *state.saveFolder;
}

void SaveSystem::Init() {
    SaveState& state = State();
    if (state.isInit) return;
    LevelStore::EnsureFolder(SaveFolder());
    // Set only after the folder exists: if EnsureFolder throws, the next call tries again.
    state.isInit = true;
}

void SaveSystem::Save(std::string_view fileName, std::string_view saveString, bool overwrite) {
    LevelStore::RequireValidLevelName(fileName);
    Init();
    std::string name(fileName);
    if (!overwrite) {
        // The counter rises before its first use, so the second file is numbered 2: with "run" and
        // "run_2" taken, the text goes to "run_3".
        for (int counter = 1; Exists(PathOf(name));) {
            ++counter;
            name.assign(fileName).append("_").append(std::to_string(counter));
        }
    }
    file_io::WriteAtomically(PathOf(name), saveString);
}

std::optional<std::string> SaveSystem::Load(std::string_view fileName) {
    LevelStore::RequireValidLevelName(fileName);
    Init();
    std::string path = PathOf(fileName);
    if (!Exists(path)) return std::nullopt;
    return file_io::ReadAll(path);
}

std::optional<std::string> SaveSystem::LoadMostRecentFile() {
    Init();
    std::string folder = SaveFolder();
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) throw LevelFileError("cannot list the folder " + folder + ": " + error.message());
    std::optional<fs::path> newest;
    fs::file_time_type newestTime{};
    for (const fs::directory_entry& entry : entries) {
        if (!entry.path().filename().string().ends_with(kSaveSuffix)) continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        fs::file_time_type time = entry.last_write_time(typeError);
        if (typeError)
            throw LevelFileError("cannot read " + entry.path().string() + ": " + typeError.message());
        // The first file is taken whatever its time; after that only a strictly later time wins,
        // so of two equal times the one listed first stays.
        if (!newest || time > newestTime) {
            newest = entry.path();
            newestTime = time;
        }
    }
    if (!newest) return std::nullopt;
    return file_io::ReadAll(newest->string());
}

// Dropping the cached path with the flag makes the next call ask for the assets path and create
// the folder again.
void SaveSystem::ResetForTests() { State() = SaveState{}; }

}  // namespace vantorra
