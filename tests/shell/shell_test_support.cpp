#include "shell_test_support.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/paths.h"
#include "engine/prefs.h"
#include "engine/time.h"

namespace shell_test {

TempDataDir::TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorra-shell-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    setenv("VANTORRA_DATA_DIR", path_.c_str(), 1);
    engine::paths::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
    engine::Time::Reset();
}

TempDataDir::~TempDataDir() {
    engine::PlayerPrefs::ResetForTests();
    unsetenv("VANTORRA_DATA_DIR");
    engine::paths::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ShellTest::RestartPrefs() {
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    engine::PlayerPrefs::ResetForTests();
}

}  // namespace shell_test
