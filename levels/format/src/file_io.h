#pragma once
// File and buffer helpers shared by the level store, the object save files and the record
// reader and writer.

#include <cstddef>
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

// Asks the system to back a big buffer that was just allocated and not yet written with huge
// pages: the first touch of plain 4 KB pages costs more than reading a level file into them. Only
// buffers of 32 MB and more are advised (malloc gives those a mapping of their own, so the advice
// reaches no other allocation); does nothing for smaller ones or where the system has no such
// advice.
void AdviseHugePages(const void* data, size_t size);

}  // namespace vantorra::file_io
