#pragma once
// The level file: the indented JSON text of one LevelData, its 135 members in declaration order.
// The same record always gives the same text, byte for byte: a level's stored keys hold the
// length of that text (levels/level_store.h). Layout and number rules: levels/json_text.h.

#include <string>
#include <string_view>

#include "levels/level_data.h"
#include "levels/level_file_error.h"

namespace vantorra {

// Parses a level file's text (a leading byte-order mark dropped). Members missing from the text
// keep the new record's values; unknown members are ignored. Throws LevelFileError naming the
// member and line for a member of the wrong type or a number out of range, and for text that is
// not one JSON object.
LevelData ReadLevelJson(std::string_view text);

// The level file text of `level`. Throws LevelFileError when a float is NaN or infinite or a text
// is not valid UTF-8; nothing is returned then.
std::string WriteLevelJson(const LevelData& level);

}  // namespace vantorra
