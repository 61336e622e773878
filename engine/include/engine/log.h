#pragma once
// The framework's log. Every line goes to stderr, to a bounded log file in the persistent data
// folder (once `Log::OpenFile` was called) and to an in-memory buffer that tests read; Debug
// lines (what libraries report that the player need not see) skip stderr.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
   public:
    // Only to the log file and the buffer.
    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Starts writing to `path`. When the file exceeds `maxBytes` it is moved to `path + ".1"`
    // (replacing an older one) and a new file begins, so at most about 2 * maxBytes are kept.
    static void OpenFile(const std::string& path, size_t maxBytes = 1u << 20);
    static void CloseFile();

    // Silences stderr (tests that provoke many errors keep their output readable).
    static void SetStderrEnabled(bool enabled);

    // The buffer keeps the most recent lines (a few thousand).
    static std::vector<LogEntry> Entries();
    static void ClearEntries();
    // True when some buffered entry contains `fragment` (at `level`, or any level when omitted).
    static bool Contains(std::string_view fragment);
    static bool Contains(LogLevel level, std::string_view fragment);
    static size_t Count(std::string_view fragment);
};

}  // namespace engine
