/*
 * Formats log lines and sends them to stderr, to an optional file and to an in-memory list that
 * callers can search. The level shortcuts all end in Write, which does its work under the one
 * mutex in the static LogState. OpenFile and CloseFile switch the file output on and off, and
 * RotateIfFull keeps the file near its size limit. Contains and Count search the list, not the
 * file.
 */
#include "engine/log.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

constexpr size_t kMaxBufferedEntries = 4096;

// Platform services may log from their worker threads: every access holds the mutex.
struct LogState {
    std::mutex mutex;
    std::deque<LogEntry> entries;
    std::ofstream file;
    std::string filePath;
    size_t fileBytes = 0;
    size_t maxFileBytes = 1u << 20;
    bool stderrEnabled = true;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

// The caller must hold the mutex. The size is tested after a write, so a file can pass its limit
// by part of one line. One older file is kept: "game.log" becomes "game.log.1" and replaces the
// previous one.
void RotateIfFull(LogState& s) {
    if (!s.file.is_open() || s.fileBytes < s.maxFileBytes) return;
    s.file.close();
    std::error_code ec;
    std::filesystem::rename(s.filePath, s.filePath + ".1", ec);
    s.file.open(s.filePath, std::ios::out | std::ios::trunc);
    s.fileBytes = 0;
}

}  // namespace

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::string line = std::string("[") + LevelName(level) + "] " + std::string(message) + "\n";
    // Debug lines skip stderr but still reach the file and the list.
    if (s.stderrEnabled && level != LogLevel::Debug) std::cerr << line << std::flush;
    if (s.file.is_open()) {
        // Flushing each line keeps it out of the stream's buffer, where a crash would lose it.
        s.file << line << std::flush;
        s.fileBytes += line.size();
        RotateIfFull(s);
    }
    s.entries.push_back({level, std::string(message)});
    while (s.entries.size() > kMaxBufferedEntries) s.entries.pop_front();
}

void Log::OpenFile(const std::string& path, size_t maxBytes) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.filePath = path;
    s.maxFileBytes = maxBytes;
    std::error_code ec;
    // Append mode keeps the old content, so the count starts from the size on disk; a file already
    // at the limit is rotated right after opening.
    s.fileBytes =
        std::filesystem::exists(path, ec) ? static_cast<size_t>(std::filesystem::file_size(path, ec)) : 0;
    s.file.open(path, std::ios::out | std::ios::app);
    RotateIfFull(s);
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    State().file.close();
}

void Log::SetStderrEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().stderrEnabled = enabled;
}

// Returns a copy, so callers can walk it without holding the mutex.
std::vector<LogEntry> Log::Entries() {
    std::lock_guard lock(State().mutex);
    const auto& e = State().entries;
    return {e.begin(), e.end()};
}

void Log::ClearEntries() {
    std::lock_guard lock(State().mutex);
    State().entries.clear();
}

// Count takes the mutex, which is not recursive, so this function must not lock it as well.
bool Log::Contains(std::string_view fragment) { return Count(fragment) > 0; }

bool Log::Contains(LogLevel level, std::string_view fragment) {
    std::lock_guard lock(State().mutex);
    for (const auto& e : State().entries)
        if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

// Counts matching entries, not occurrences within them; an empty fragment matches each entry.
size_t Log::Count(std::string_view fragment) {
    std::lock_guard lock(State().mutex);
    size_t n = 0;
    for (const auto& e : State().entries)
        if (e.message.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
