#pragma once
// File helpers shared by the level store and the object save files.

#include <string>
#include <string_view>

namespace vantorra::file_io {

// The whole content of `path`. Throws LevelFileError when it cannot be read.
std::string ReadAll(const std::string& path);

// Replaces the content of `path` by `text` through a temporary file in the same folder that is
// flushed to disk and renamed over `path`. Throws LevelFileError (and leaves `path` untouched)
// when any step fails.
void WriteAtomically(const std::string& path, std::string_view text);

// Folder path joined with a name: "/" inserted only when `folder` does not end in one.
std::string Join(std::string_view folder, std::string_view name);

}  // namespace vantorra::file_io
