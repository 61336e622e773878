#pragma once
// Whole-file reads and writes for tests that look at what the game stored or hand it a file.

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// The bytes of a file. Throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file's content (bytes as given). Throws std::runtime_error when it cannot be written.
void WriteFile(const std::filesystem::path& path, std::string_view content);

}  // namespace test_support
