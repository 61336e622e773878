#pragma once
// Shared fixtures of the level data tests: a fresh data folder per test and sample records.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "levels/level_data.h"

namespace vantorra::testing {

// Points $VANTORRA_DATA_DIR and $VANTORRA_ASSETS_DIR at fresh folders under a new temporary
// folder for the lifetime of the object, and removes it afterwards.
class TempDataFolder {
   public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // The temporary folder (ends in "/").
    const std::string& root() const { return root_; }

   private:
    std::string root_;
};

// Fixture base of every test that touches files.
class FileTest : public ::testing::Test {
   protected:
    TempDataFolder folder_;
};

void WriteFile(const std::string& path, std::string_view content);
std::string ReadFile(const std::string& path);

// A level with every one of the 135 fields set, each list to two or three entries whose values
// differ from layer to layer.
LevelData MakeFullLevel();

}  // namespace vantorra::testing
