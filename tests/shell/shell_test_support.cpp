/*
 * Puts stored preferences through a simulated restart: a checked save, then a reset.
 */
#include "shell_test_support.h"

#include "engine/prefs.h"

namespace shell_test {

void ShellTest::RestartPrefs() {
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    engine::PlayerPrefs::ResetForTests();
}

}  // namespace shell_test
