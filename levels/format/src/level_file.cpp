#include "levels/level_file.h"

namespace vantorra {

LevelData ReadLevelJson(std::string_view text) { return ReadJsonRecord<LevelData>(text); }

std::string WriteLevelJson(const LevelData& level) {
    // A cell takes about 700 bytes of text and an object about 900; reserving that up front
    // saves the copies of a growing buffer.
    size_t objects = level.obj.size();
    size_t reserve = 8192 + CountLevelCells(level) * 720 + objects * 960;
    return WriteJsonRecord(level, LevelData::JsonFields(), JsonLayout::Indented, reserve);
}

}  // namespace vantorra
