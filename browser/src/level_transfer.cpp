/*
 * Copies level files into the import folder and out to a temporary folder, writing the text as it
 * was read and not a rebuilt level. The single-file functions report failure by exception, and
 * ImportLevelFiles() turns those into output lines.
 */
#include "browser/level_transfer.h"

#include <exception>
#include <filesystem>

#include "levels/level_file.h"
#include "levels/level_store.h"

namespace vantorra::browser {

std::string ImportLevelFile(const std::string& path, const std::string& importFolder) {
    const std::string text = LevelStore::ReadLevelText(path);
    const LevelData level = ReadLevelJson(text);
    // The name comes from inside the file and becomes the target's file name, so it is checked
    // before a folder or file is written.
    LevelStore::RequireValidLevelName(level.name);
    LevelStore::EnsureFolder(importFolder);
    const std::string target = LevelStore::LevelFilePath(importFolder, level.name);
    LevelStore::WriteLevelText(target, text);
    return target;
}

std::string ExportCopy(const std::string& saveFolder, const std::string& levelName,
                       const std::string& tempFolder) {
    LevelStore::RequireValidLevelName(levelName);
    const std::string text = LevelStore::ReadLevelText(LevelStore::LevelFilePath(saveFolder, levelName));
    std::string folder = tempFolder;
    // "out" becomes "out/", while "out/" and an empty folder stay as they are.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    LevelStore::EnsureFolder(folder);
    const std::string target = LevelStore::LevelFilePath(folder, levelName);
    LevelStore::WriteLevelText(target, text);
    return target;
}

bool ImportLevelFiles(const std::vector<std::string>& files, const std::string& importFolder,
                      std::ostream& out) {
    bool allImported = true;
    for (const std::string& file : files) {
        try {
            const std::string stored = ImportLevelFile(file, importFolder);
            out << file << ": imported as " << std::filesystem::path(stored).stem().string() << " (" << stored
                << ")\n";
        } catch (const std::exception& error) {
            // One refused file does not stop the rest; it only makes the result false. An empty
            // list returns true.
            out << file << ": refused: " << error.what() << "\n";
            allImported = false;
        }
    }
    return allImported;
}

}  // namespace vantorra::browser
