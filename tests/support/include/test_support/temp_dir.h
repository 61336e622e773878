#pragma once
// A fresh temporary folder for a test, removed with everything in it afterwards.

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempDir {
   public:
    // A new folder "vantorra-test-XXXXXX" in the system's temporary folder, or in `parent` (which
    // must exist). Throws std::runtime_error when it cannot be made.
    TempDir();
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing '/'.
    const std::filesystem::path& path() const { return path_; }
    // A path inside the folder as the string the game's file functions take: File("a/b.json").
    // File("") is the folder with a trailing '/'.
    std::string File(std::string_view relative) const;

   private:
    std::filesystem::path path_;
};

}  // namespace test_support
