/*
 * Turns level names into file paths and storage keys, and reads, writes, lists and deletes the
 * level files behind them. LevelFilePath and the keys that include the text length check the name
 * through RequireValidLevelName first, so a name with a path separator never becomes part of a
 * level path. File system errors detected here are thrown as LevelFileError with the path and the
 * system's message. The only shared state is the counter of text reads.
 */
#include "levels/level_store.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "engine/paths.h"
#include "file_io.h"
#include "levels/json_text.h"
#include "levels/level_name.h"

namespace vantorra {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Calls of ReadLevelText; atomic, so the count stays exact should a file ever be read off the
// main thread.
std::atomic<uint64_t> levelTextReads{0};

// The persistent data folder followed by `name` ("/SavedLevels/").
std::string DataFolder(std::string_view name) {
    // Trailing slashes go because `name` brings its own: "/data/" and "/data" both give
    // "/data/SavedLevels/".
    std::string base = engine::paths::PersistentDataPath();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + std::string(name);
}

[[noreturn]] void FailFileSystem(const std::string& what, const std::string& path,
                                 const std::error_code& error) {
    throw LevelFileError(what + " " + path + ": " + error.message());
}

// Prefix, name and text length are joined without a separator: "LvlProgress", "Cave" and a text of
// length 120 give "LvlProgressCave120". An edit that changes the length therefore moves the level
// to a new key.
std::string KeyOf(std::string_view prefix, std::string_view levelName, std::string_view fileText) {
    LevelStore::RequireValidLevelName(levelName);
    return std::string(prefix) + std::string(levelName) + std::to_string(LevelStore::TextLength(fileText));
}

}  // namespace

std::string LevelStore::SaveFolder() { return DataFolder("/SavedLevels/"); }
std::string LevelStore::ImportFolder() { return DataFolder("/ImportedLevels/"); }
std::string LevelStore::InfoSaveFolder() { return DataFolder("/SavedLevelInfo/"); }

bool LevelStore::IsValidLevelName(std::string_view levelName) { return IsPlainLevelName(levelName); }

void LevelStore::RequireValidLevelName(std::string_view levelName) {
    if (IsValidLevelName(levelName)) return;
    std::string shown;
    // A NUL is spelled out as \0, since a raw one would cut the message short wherever it is read
    // as a C string.
    for (char c : levelName) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw LevelFileError(
        "the level name \"" + shown +
        "\" cannot name a level file: it is empty, \".\" or \"..\", or holds \"/\", \"\\\" or "
        "a NUL character");
}

void LevelStore::EnsureFolder(const std::string& folder) {
    std::error_code error;
    // Missing parents are created too, and a folder that already exists is no error, so callers
    // may repeat this.
    fs::create_directories(folder, error);
    if (error) FailFileSystem("cannot create the folder", folder, error);
}

std::vector<std::string> LevelStore::ListLevelFiles(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) FailFileSystem("cannot list the folder", folder, error);
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        if (!name.ends_with(".json")) continue;
        // An entry whose type cannot be read counts as not regular and is skipped instead of
        // ending the listing.
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        paths.push_back(file_io::Join(folder, name));
    }
    return paths;
}

std::string LevelStore::LevelFilePath(std::string_view folder, std::string_view levelName) {
    RequireValidLevelName(levelName);
    return std::string(folder) + std::string(levelName) + ".json";
}

std::string LevelStore::ReadLevelText(const std::string& path) {
    levelTextReads.fetch_add(1, std::memory_order_relaxed);
    std::string text = file_io::ReadAll(path);
    // Dropped before the text is handed on, so a file gives the same parse input and TextLength
    // with or without the mark.
    if (text.starts_with(kBom)) text.erase(0, kBom.size());
    return text;
}

uint64_t LevelStore::LevelTextReads() { return levelTextReads.load(std::memory_order_relaxed); }

void LevelStore::WriteLevelText(const std::string& path, std::string_view text) {
    file_io::WriteAtomically(path, text);
}

void LevelStore::DeleteLevel(std::string_view folder, std::string_view levelName) {
    std::string path = LevelFilePath(folder, levelName);
    std::error_code error;
    // fs::remove would also delete an empty folder, hence this test. symlink_status does not
    // follow links, so a link to a folder passes and only the link itself is removed.
    if (fs::is_directory(fs::symlink_status(path, error)))
        throw LevelFileError("cannot delete " + path + ": it is a folder, not a level file");
    fs::remove(path, error);  // a missing file is not an error
    if (error) FailFileSystem("cannot delete", path, error);
}

size_t LevelStore::TextLength(std::string_view fileText) { return Utf16Length(fileText); }

std::string LevelStore::ProgressKey(std::string_view levelName, std::string_view fileText) {
    return KeyOf("LvlProgress", levelName, fileText);
}

std::string LevelStore::AttemptsKey(std::string_view levelName, std::string_view fileText) {
    return KeyOf("LvlAttempts", levelName, fileText);
}

std::string LevelStore::BuiltInProgressKey(std::string_view title) {
    return "LvlProgress" + std::string(title);
}

std::string LevelStore::BuiltInAttemptsKey(std::string_view title) {
    return "LvlAttempts" + std::string(title);
}

}  // namespace vantorra
