#include "validation.h"

#include <exception>

#include "levels/level_file.h"
#include "online/level_info.h"
#include "server/text.h"

namespace vantorra::server {

namespace {

template <typename Read>
std::string Problem(std::string_view data, const std::string& kind, const Read& read) {
    // Both are UTF-8 text files: check that before the parser sees the bytes.
    if (!IsValidUtf8(data)) return "the data is not UTF-8 text, so not a " + kind;
    try {
        read(data);
    } catch (const std::exception& error) {  // LevelFileError, or anything else the reader throws
        return "the data is not a valid " + kind + ": " + error.what();
    }
    return {};
}

}  // namespace

std::string LevelFileProblem(std::string_view data) {
    return Problem(data, "level file", [](std::string_view text) { ReadLevelJson(text); });
}

std::string LevelInfoProblem(std::string_view data) {
    return Problem(data, "level info record", [](std::string_view text) { ReadLevelInfoJson(text); });
}

}  // namespace vantorra::server
