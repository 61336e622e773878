#pragma once
// Registers every scene of the game with the engine's scene registry.

#include <string>

namespace vantorra::content {

// Registers all scenes by name. Safe to call more than once.
void RegisterScenes();

// The scene the game opens with.
std::string StartSceneName();

}  // namespace vantorra::content
