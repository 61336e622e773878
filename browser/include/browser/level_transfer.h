#pragma once
// Import and export of level files, shared by the level lists' buttons and the game's --import.

#include <ostream>
#include <string>
#include <vector>

#include "levels/level_file_error.h"

namespace vantorra::browser {

// Copies the level file at `path`, unchanged, to `importFolder` + the record's name + ".json" and
// returns that path. An imported level of the same name is replaced. Throws LevelFileError, and
// writes nothing, when the file cannot be read, is not a level record, or its name is not a valid
// level name (a folder separator, for example).
std::string ImportLevelFile(const std::string& path, const std::string& importFolder);

// Copies `saveFolder` + `levelName` + ".json" into `tempFolder` (created when missing) under the
// same name and returns the copy's path; the level file itself is only read. Throws LevelFileError
// when the level name is blank or invalid or its file cannot be read.
std::string ExportCopy(const std::string& saveFolder, const std::string& levelName,
                       const std::string& tempFolder);

// Imports each file as ImportLevelFile does and writes one line per file to `out`:
// "FILE: imported as LEVEL (PATH)" or "FILE: refused: REASON". True when none was refused.
bool ImportLevelFiles(const std::vector<std::string>& files, const std::string& importFolder,
                      std::ostream& out);

}  // namespace vantorra::browser
