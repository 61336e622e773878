#pragma once
// A headless World over a fresh persistent data folder (the stored preferences start empty), with
// the log buffer cleared.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/world.h"

namespace shell_test {

class TempDataDir {
   public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    const std::string& path() const { return path_; }

   private:
    std::string path_;
};

class ShellTest : public ::testing::Test {
   protected:
    ShellTest() { engine::Log::ClearEntries(); }
    // Simulates a restart of the program: unsaved preferences are written, then read again.
    static void RestartPrefs();

    TempDataDir data;
    engine::World world;
};

}  // namespace shell_test
