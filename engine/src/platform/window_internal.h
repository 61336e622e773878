#pragma once
// Shared by the window's files.

#include <optional>
#include <string>

#include "engine/window.h"

namespace engine {

// The geometry remembered in `file` when it is readable, well formed and still on a display
// (SDL video must be up); nothing otherwise (a damaged file is logged).
std::optional<WindowGeometry> RememberedGeometry(const std::string& file);

}  // namespace engine
