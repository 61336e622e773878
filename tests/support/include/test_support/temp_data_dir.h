#pragma once
// A fresh persistent data folder for a test, so that nothing a test stores reaches a player's own
// folder and no test sees what another stored.

#include <filesystem>
#include <string>
#include <string_view>

#include "test_support/temp_dir.h"

namespace test_support {

// Where the game reads its shipped assets from while a TempDataDir lives.
enum class Assets {
    Shipped,    // the project's assets/ folder, as the game does
    Temporary,  // an empty folder "assets" beside "data" ($VANTORRA_ASSETS_DIR)
};

// Points $VANTORRA_DATA_DIR at a new folder "data" in a fresh temporary folder for the lifetime
// of the object, with the engine's folder cache and stored preferences starting empty. Afterwards
// $VANTORRA_DATA_DIR and $VANTORRA_ASSETS_DIR are unset (also when the test set the latter
// itself), the caches emptied again and the temporary folder removed.
class TempDataDir {
   public:
    explicit TempDataDir(Assets assets = Assets::Shipped);
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    // The data folder (engine::paths::PersistentDataPath() without its trailing '/').
    const std::filesystem::path& path() const { return data_; }
    // A path inside the data folder as a string: File("preferences.txt").
    std::string File(std::string_view relative) const;
    // The temporary folder holding "data" (and "assets"): a place outside the game's folders that
    // is removed all the same.
    const TempDir& root() const { return root_; }

   private:
    TempDir root_;
    std::filesystem::path data_;
};

}  // namespace test_support
