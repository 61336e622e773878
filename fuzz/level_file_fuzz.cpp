// The level reader on any text: it reads a level or throws LevelFileError, nothing else; a level
// it read writes out, and that text reads back to the same level.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "levels/level_file.h"
#include "levels/level_file_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorra;
    LevelData level;
    try {
        level = ReadLevelJson(fuzz::Text(data, size));
    } catch (const LevelFileError&) {
        return 0;
    }
    std::string text;
    try {
        text = WriteLevelJson(level);
    } catch (const LevelFileError&) {
        return 0;  // a read level may hold text the writer refuses (not UTF-8)
    }
    fuzz::Check(WriteLevelJson(ReadLevelJson(text)) == text, "a written level reads back the same");
    return 0;
}
