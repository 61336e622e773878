#pragma once
// The rule for level names: a level's file is folder + name + ".json", so a name must be a plain
// file name. The level store holds its files to it, and the content service holds level uploads
// to it, so no level that a player downloads can name a path outside its folder.

#include <string_view>

namespace vantorra {

// Not empty, neither "." nor "..", and without "/", "\" or NUL.
bool IsPlainLevelName(std::string_view levelName);

}  // namespace vantorra
