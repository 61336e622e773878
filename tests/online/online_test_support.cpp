/*
 * Runs a real content server as a child process for the online tests, and adds a listener that
 * never answers, loops that wait with a time limit, and sample level texts. A ServerProcess starts
 * in its constructor and takes its URL from the line the child prints; Config passes that URL to a
 * client, so it must be called after a start. Because the database lies in the given folder, a
 * server started there again finds the earlier data. StepUntil is TickUntil with a world step as
 * its tick.
 */
#include "online_test_support.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "levels/level_file.h"
#include "levels/level_store.h"
#include "online/level_info.h"
#include "test_support/loopback.h"

namespace vantorra::online::testing {

TestDataFolder::TestDataFolder() { unsetenv(std::string(kContentUrlVariable).c_str()); }

ServerProcess::ServerProcess(std::filesystem::path folder, std::vector<std::string> options)
    : folder_(std::move(folder)), options_(std::move(options)) {
    Start();
}

ServerProcess::~ServerProcess() { Stop(); }

void ServerProcess::Start() {
    // Port 0 lets the system pick a free one, so servers of parallel test runs do not collide. The
    // caller's options follow the fixed ones.
    std::vector<std::string> argv = {VANTORRA_CONTENT_SERVER,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--database",
                                     "sqlite:" + (folder_ / "content.db").string(),
                                     "--access-log",
                                     "off",
                                     "--threads",
                                     "8"};
    argv.insert(argv.end(), options_.begin(), options_.end());
    process_ = std::make_unique<test_support::ChildProcess>(argv);
    const std::string line = process_->ReadLine(20'000);
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0) {
        process_.reset();
        throw std::runtime_error("the content server did not start: \"" + line + "\"");
    }
    url_ = "http://" + line.substr(prefix.size());
}

void ServerProcess::Stop() {
    // Without a process there is nothing to do, so the destructor may follow an explicit Stop or
    // Kill.
    if (!process_) return;
    process_->Signal(SIGTERM);
    process_->Wait();
    process_.reset();
}

// SIGKILL cannot be handled, so the server gets no chance to finish its connections, unlike with
// the SIGTERM of Stop.
void ServerProcess::Kill() {
    if (!process_) return;
    process_->Signal(SIGKILL);
    process_->Wait();
    process_.reset();
}

ContentServiceConfig ServerProcess::Config(const std::filesystem::path& sessionFolder) const {
    ContentServiceConfig config;
    config.serviceUrl = url_;
    config.sessionFile = (sessionFolder / "content_session.json").string();
    return config;
}

SilentListener::SilentListener() {
    fd_ = test_support::BindLoopbackSocket(port_);
    if (listen(fd_, 16) != 0) {
        // The destructor does not run when a constructor throws, so the socket has to be closed
        // here.
        close(fd_);
        throw std::runtime_error("listen failed");
    }
}

SilentListener::~SilentListener() { close(fd_); }

bool TickUntil(const std::function<bool()>& done, const std::function<void()>& tick, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // The condition is tested before the first tick, so one that already holds costs no step. The
    // limit is checked between ticks and cannot interrupt a slow one.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool StepUntil(engine::World& world, const std::function<bool()>& done, double realSeconds) {
    // Game time advances by 1/60 s per step whatever the real time, so it can run faster than the
    // clock that limits the wait.
    return TickUntil(
        done, [&] { world.Step(1.0 / 60.0); }, realSeconds);
}

std::string LevelFileText(const std::string& name, const std::string& comment, const std::string& userName) {
    LevelData level;
    level.name = name;
    level.userName = userName;
    level.comment = comment;
    level.Difficulty = 4;
    level.music = "Pulse";
    level.endPos = 42.0f;
    return WriteLevelJson(level);
}

std::string LevelInfoTextFor(const std::string& name, const std::string& levelContentId) {
    LevelInfo info;
    info.name = name;
    info.username = "Mira";
    info.Difficulty = 2;
    info.endPos = 30.0f;
    info.levelContentID = levelContentId;
    return WriteLevelInfoJson(info);
}

void WriteOwnLevel(const std::string& levelName, const std::string& text) {
    // The folder has to exist before the file can be written into it.
    LevelStore::EnsureFolder(LevelStore::SaveFolder());
    LevelStore::WriteLevelText(LevelStore::LevelFilePath(LevelStore::SaveFolder(), levelName), text);
}

int ThreadCount() {
    int count = 0;
    // Linux lists one entry here for each thread of the process, the main thread included.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

}  // namespace vantorra::online::testing
