#pragma once
// Shared fixtures of the level data tests: fresh data and assets folders per test and sample
// records.

#include <gtest/gtest.h>

#include "levels/level_data.h"
#include "test_support/files.h"
#include "test_support/temp_data_dir.h"

namespace vantorra::testing {

using test_support::ReadFile;
using test_support::WriteFile;

// Forgets what the save system keeps between calls, when made and again when destroyed.
struct FreshSaveSystem {
    FreshSaveSystem();
    ~FreshSaveSystem();
};

// Fixture base of every test that touches files: fresh "data" and "assets" folders side by side
// in a temporary folder, so that a path that climbs out of either still lands in it.
class FileTest : public ::testing::Test {
   protected:
    test_support::TempDataDir data{test_support::Assets::Temporary};
    FreshSaveSystem saves;
};

// A level with every one of the 135 fields set, each list to two or three entries whose values
// differ from layer to layer.
LevelData MakeFullLevel();

}  // namespace vantorra::testing
