// The log file stays bounded: it rotates into one older file.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "test_support/files.h"
#include "test_support/temp_data_dir.h"

namespace {

namespace fs = std::filesystem;

// Logs to real files in a temporary directory and checks that their size stays bounded and that no
// line is lost. Each test opens a file through the shared static Log, writes, and closes it before
// reading the result back. Entries are also kept in memory, independently of the file, and are
// checked alongside it.
TEST(LogFile, RotatesAtItsSizeLimitAndKeepsTheNewestLines) {
    test_support::TempDataDir dir;
    const std::string path = dir.File("vantorra.log");
    engine::Log::SetStderrEnabled(false);
    engine::Log::OpenFile(path, 4096);
    // Each message has at least 24 characters, so 2000 of them exceed 48,000 bytes, over eleven
    // times the limit: the file rotates repeatedly.
    for (int i = 0; i < 2000; ++i) engine::Log::Info("line " + std::to_string(i) + " of a long session");
    engine::Log::Error("the last line");
    engine::Log::CloseFile();

    EXPECT_LE(fs::file_size(path), 4096u);
    EXPECT_LE(fs::file_size(path + ".1"), 4096u + 64u);
    EXPECT_FALSE(fs::exists(path + ".2"));
    EXPECT_NE(test_support::ReadFile(path).find("[error] the last line\n"), std::string::npos);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "the last line"));

    // Reopening continues the file and honours the limit already used.
    engine::Log::OpenFile(path, 4096);
    engine::Log::Info("after reopening");
    engine::Log::CloseFile();
    engine::Log::SetStderrEnabled(true);
    EXPECT_LE(fs::file_size(path), 4096u + 64u);
}

TEST(LogFile, LinesFromWorkerThreadsAreNotLost) {
    test_support::TempDataDir dir;
    engine::Log::ClearEntries();
    engine::Log::SetStderrEnabled(false);
    // 1000 lines of 22 bytes are about 22,000 bytes, far below this limit, so no rotation can move
    // lines away.
    engine::Log::OpenFile(dir.File("threads.log"), 1u << 20);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([] {
            for (int i = 0; i < 250; ++i) engine::Log::Warning("worker line");
        });
    for (auto& w : workers) w.join();
    engine::Log::CloseFile();
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(engine::Log::Count("worker line"), 1000u);
    std::ifstream in(dir.File("threads.log"));
    size_t lines = 0;
    // The whole line must match, so lines mixed together by two threads would not be counted.
    for (std::string line; std::getline(in, line);) lines += line == "[warning] worker line";
    EXPECT_EQ(lines, 1000u);
}

}  // namespace
