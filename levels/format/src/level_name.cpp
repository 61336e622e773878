/*
 * Accepts a level name only when it is one plain path component.
 */
#include "levels/level_name.h"

namespace vantorra {

bool IsPlainLevelName(std::string_view levelName) {
    if (levelName.empty() || levelName == "." || levelName == "..") return false;
    // The explicit length 3 keeps the null character in the searched set.
    return levelName.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace vantorra
