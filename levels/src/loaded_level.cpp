/*
 * Reads a level file once and keeps its text beside the record parsed from it.
 */
#include "levels/loaded_level.h"

#include "levels/level_file.h"
#include "levels/level_store.h"

namespace vantorra {

LoadedLevel LoadedLevel::Read(const std::string& path) {
    LoadedLevel level;
    level.text = LevelStore::ReadLevelText(path);
    level.record = ReadLevelJson(level.text);
    return level;
}

}  // namespace vantorra
