/*
 * Creates a uniquely named folder and tries to remove it with its contents on destruction.
 */
#include "test_support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>

namespace test_support {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "vantorra-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder in " + parent.string());
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view relative) const { return (path_ / relative).string(); }

}  // namespace test_support
