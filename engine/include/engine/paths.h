#pragma once
// Platform folders. Every path ends with '/' so callers form file paths by concatenation.

#include <string>

namespace engine::paths {

// The application's persistent data folder: $VANTORRA_DATA_DIR when set (every test sets it to
// a fresh temporary folder), else SDL's preference path for "Vantorra". Created when missing.
std::string PersistentDataPath();

// The folder of files installed with the game (assets/): $VANTORRA_ASSETS_DIR when set, else the
// source tree's assets folder known at build time.
std::string StreamingAssetsPath();

// A temporary cache folder of the application (may be wiped by the system between runs).
std::string TemporaryCachePath();

// Forgets cached folders so a changed $VANTORRA_DATA_DIR takes effect (tests).
void ResetForTests();

}  // namespace engine::paths
