#pragma once
// One read of a level file: its text and the record parsed from it. A level that is played is read
// once into a LoadedLevel; the level's stored keys are formed from `text` (they hold its length,
// levels/level_store.h) and the playfield reader builds the scene from `record`
// (levels/tilemap_manager.h).

#include <string>

#include "levels/level_data.h"
#include "levels/level_file_error.h"

namespace vantorra {

struct LoadedLevel {
    std::string text;  // the whole text of the file, a leading byte-order mark dropped
    LevelData record;  // the record parsed from `text`

    // Reads the level file at `path` once and parses it. Throws LevelFileError when the file
    // cannot be read or its text is no level file.
    static LoadedLevel Read(const std::string& path);
};

}  // namespace vantorra
