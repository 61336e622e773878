#pragma once
// The upload information record: a small description of an uploaded level, stored as the data
// of the level's info item so that the online lists can show a level without downloading it.

#include <cstdint>
#include <string>
#include <string_view>

#include "levels/level_file_error.h"

namespace vantorra {

// Fields in declaration order; the JSON text has one member per field, named exactly as the
// field, in this order.
struct LevelInfo {
    std::string name;      // the level name passed to the upload
    std::string username;  // the level record's author name
    std::string comment;
    std::int32_t Difficulty = 0;
    std::string music;
    float endPos = 0.0f;
    std::string nameOfUploader;  // never filled by the game: written as ""
    std::string levelContentID;  // identifier of the level item uploaded with this record

    bool operator==(const LevelInfo&) const = default;
};

// The indented JSON text of the record, with the layout and number rules of the level file
// (levels/json_text.h). The same record always gives the same text. Throws LevelFileError when
// endPos is NaN or infinite or a text is not valid UTF-8.
std::string WriteLevelInfoJson(const LevelInfo& info);

// Reads a record's text with the reading rules of the level file: a missing member keeps its
// default, an unknown member is ignored. Throws LevelFileError when the text is not one JSON
// object, a member has the wrong type, Difficulty is outside the 32-bit range or endPos beyond
// the 32-bit float range.
LevelInfo ReadLevelInfoJson(std::string_view text);

}  // namespace vantorra
