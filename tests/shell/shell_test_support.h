#pragma once
// A headless World over a fresh persistent data folder (the stored preferences start empty), with
// the log buffer cleared.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/world.h"
#include "test_support/frame_test.h"

namespace shell_test {

class ShellTest : public test_support::FrameTest {
   protected:
    // Simulates a restart of the program: unsaved preferences are written, then read again.
    static void RestartPrefs();
};

}  // namespace shell_test
