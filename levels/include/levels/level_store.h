#pragma once
// Where level files live, how their paths and stored keys are formed.
//
// A level file is folder + level name + ".json", the level name being the record's `name`. Every
// operation that takes a level name refuses an invalid one (IsValidLevelName) with a
// LevelFileError before touching any file; a failed file system call is a LevelFileError too.
// All operations are synchronous and meant for the main thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level_file_error.h"

namespace vantorra {

class LevelStore {
   public:
    LevelStore() = delete;

    // The three level folders: the persistent data folder followed by "/SavedLevels/" (own levels),
    // "/ImportedLevels/" (imported and downloaded levels) and "/SavedLevelInfo/" (upload
    // information records). Each ends in "/".
    static std::string SaveFolder();
    static std::string ImportFolder();
    static std::string InfoSaveFolder();

    // A level name can form a path when it is not empty, holds no "/", "\" or NUL character and is
    // neither "." nor "..".
    static bool IsValidLevelName(std::string_view levelName);
    // Throws LevelFileError when `levelName` is not valid.
    static void RequireValidLevelName(std::string_view levelName);

    // Creates `folder` with any missing parents when it does not exist.
    static void EnsureFolder(const std::string& folder);

    // Full paths of the regular files directly in `folder` whose names end in ".json", in the
    // order the file system lists them.
    static std::vector<std::string> ListLevelFiles(const std::string& folder);

    // folder + levelName + ".json".
    static std::string LevelFilePath(std::string_view folder, std::string_view levelName);

    // The whole text of the file at `path`, a leading byte-order mark dropped.
    static std::string ReadLevelText(const std::string& path);
    // How many times ReadLevelText was called in this process, failed reads included: a level
    // that is played reads its file once, and the built-in level list reads each file once.
    static uint64_t LevelTextReads();

    // Writes `text` (UTF-8, no byte-order mark) as the whole content of `path`. The text goes to a
    // temporary file in the same folder first and replaces `path` by a rename, so a failed or
    // interrupted write never leaves a truncated file and keeps the previous one.
    static void WriteLevelText(const std::string& path, std::string_view text);

    // Deletes folder + levelName + ".json" when it exists; does nothing otherwise.
    static void DeleteLevel(std::string_view folder, std::string_view levelName);

    // The length L of a level file's text that its keys hold: UTF-16 code units of the decoded
    // text, a leading byte-order mark not counted.
    static size_t TextLength(std::string_view fileText);

    // Stored-preference keys of a level that has a file: "LvlProgress" / "LvlAttempts" + level
    // name + L of `fileText`, in decimal.
    static std::string ProgressKey(std::string_view levelName, std::string_view fileText);
    static std::string AttemptsKey(std::string_view levelName, std::string_view fileText);

    // Keys of a built-in level: "LvlProgress" / "LvlAttempts" + its title (the scene name).
    static std::string BuiltInProgressKey(std::string_view title);
    static std::string BuiltInAttemptsKey(std::string_view title);
};

}  // namespace vantorra
