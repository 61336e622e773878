#pragma once
// A fresh persistent data folder per test: $VANTORRA_DATA_DIR points at a new temporary folder
// that is removed afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/paths.h"
#include "engine/prefs.h"

namespace engine_test {

class TempDataDir {
   public:
    TempDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorra-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
        setenv("VANTORRA_DATA_DIR", path_.c_str(), 1);
        engine::paths::ResetForTests();
        engine::PlayerPrefs::ResetForTests();
    }
    ~TempDataDir() {
        engine::PlayerPrefs::ResetForTests();
        unsetenv("VANTORRA_DATA_DIR");
        engine::paths::ResetForTests();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    // The folder with a trailing '/'.
    std::string path() const { return path_ + "/"; }

   private:
    std::string path_;
};

}  // namespace engine_test
