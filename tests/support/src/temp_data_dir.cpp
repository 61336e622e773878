/*
 * Points the engine's data folder, and on request its assets folder, at a temporary directory
 * through environment variables while the object lives. The constructor sets the variables before
 * calling the engine resets.
 */
#include "test_support/temp_data_dir.h"

#include <stdlib.h>

#include "engine/paths.h"
#include "engine/prefs.h"

namespace test_support {

namespace {
constexpr const char* kDataVariable = "VANTORRA_DATA_DIR";
constexpr const char* kAssetsVariable = "VANTORRA_ASSETS_DIR";
}  // namespace

TempDataDir::TempDataDir(Assets assets) : data_(root_.path() / "data") {
    std::filesystem::create_directories(data_);
    setenv(kDataVariable, data_.c_str(), 1);
    if (assets == Assets::Temporary) {
        const std::filesystem::path folder = root_.path() / "assets";
        std::filesystem::create_directories(folder);
        setenv(kAssetsVariable, folder.c_str(), 1);
    }
    engine::paths::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
}

TempDataDir::~TempDataDir() {
    // Preferences are reset while the data variable is still set, and paths only after both
    // variables are gone.
    engine::PlayerPrefs::ResetForTests();
    unsetenv(kDataVariable);
    unsetenv(kAssetsVariable);
    engine::paths::ResetForTests();
}

std::string TempDataDir::File(std::string_view relative) const { return (data_ / relative).string(); }

}  // namespace test_support
