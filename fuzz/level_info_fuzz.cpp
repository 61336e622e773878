// The upload information reader on any text: a record or LevelFileError; a record it read writes
// out, and that text reads back to the same record.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "levels/level_file_error.h"
#include "online/level_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorra;
    LevelInfo info;
    try {
        info = ReadLevelInfoJson(fuzz::Text(data, size));
    } catch (const LevelFileError&) {
        return 0;
    }
    std::string text;
    try {
        text = WriteLevelInfoJson(info);
    } catch (const LevelFileError&) {
        return 0;  // a read record may hold text the writer refuses (not UTF-8)
    }
    fuzz::Check(WriteLevelInfoJson(ReadLevelInfoJson(text)) == text, "a written record reads back the same");
    return 0;
}
