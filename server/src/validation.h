#pragma once
// Checks of uploaded data for the two kinds of items the game reads back.

#include <string>
#include <string_view>

namespace vantorra::server {

// Why the data is not a level file the game's reader accepts ("" when it is).
std::string LevelFileProblem(std::string_view data);

// Why the data is not an upload information record (LevelInfo) ("" when it is).
std::string LevelInfoProblem(std::string_view data);

}  // namespace vantorra::server
