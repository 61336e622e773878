#pragma once
// Shared set-up of the content client tests: a fresh data folder, the real content server as a
// child process on 127.0.0.1, and frame stepping until a result arrives.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/world.h"
#include "online/content_service.h"
#include "online/content_service_config.h"
#include "test_support/child_process.h"
#include "test_support/files.h"
#include "test_support/temp_data_dir.h"
#include "test_support/temp_dir.h"

namespace vantorra::online::testing {

using test_support::ReadFile;
using test_support::TempDir;

// A fresh persistent data folder for the test ($VANTORRA_DATA_DIR), without a configured
// service address in the environment.
class TestDataFolder : public test_support::TempDataDir {
   public:
    TestDataFolder();
};

// vantorra-content-server on a free port of 127.0.0.1 with its SQLite database in `folder`.
// Stop and Start again keep the database (a restart of the service).
class ServerProcess {
   public:
    explicit ServerProcess(std::filesystem::path folder, std::vector<std::string> options = {});
    ~ServerProcess();
    void Start();
    // SIGTERM, and waits for the process to end: it answers what is under way and closes idle
    // keep-alive connections after their timeout (5 s).
    void Stop();
    void Kill();  // SIGKILL: the service is gone at once
    bool running() const { return process_ != nullptr; }
    const std::string& url() const { return url_; }  // "http://127.0.0.1:PORT"
    // A client configuration for this server with its session file in `sessionFolder`.
    ContentServiceConfig Config(const std::filesystem::path& sessionFolder) const;

   private:
    std::filesystem::path folder_;
    std::vector<std::string> options_;
    std::unique_ptr<test_support::ChildProcess> process_;
    std::string url_;
};

// A socket on 127.0.0.1 that accepts connections (the kernel completes them) but never reads
// or answers: a service that hangs.
class SilentListener {
   public:
    SilentListener();
    ~SilentListener();
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

   private:
    int fd_ = -1;
    int port_ = 0;
};

// Runs `tick` (pausing 1 ms of real time after each, for the network) until `done` or until
// `realSeconds` have passed; returns whether it became done.
bool TickUntil(const std::function<bool()>& done, const std::function<void()>& tick,
               double realSeconds = 10.0);

// Steps frames of 1/60 s until `done` or until `realSeconds` have passed (TickUntil).
bool StepUntil(engine::World& world, const std::function<bool()>& done, double realSeconds = 10.0);

// The value of `async` once the frames have brought it in; fails the test when it does not
// complete, rethrows its failure.
template <class T>
auto Await(engine::World& world, const engine::Async<T>& async) {
    EXPECT_TRUE(StepUntil(world, [&] { return async.done(); })) << "no result in time";
    return async.Get();
}

// The refusal a completed `async` ended with; fails the test when it succeeded instead.
template <class T>
ServiceError RefusalOf(const engine::Async<T>& async) {
    try {
        async.Get();
    } catch (const ServiceError& error) {
        return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return ServiceError("", "");
}

// A level file text the game's reader accepts.
std::string LevelFileText(const std::string& name, const std::string& comment = "",
                          const std::string& userName = "Mira");

// An info record's text for the level `name`.
std::string LevelInfoTextFor(const std::string& name, const std::string& levelContentId = "");

// Writes `text` as the own level `levelName` (SAVE_FOLDER + levelName + ".json").
void WriteOwnLevel(const std::string& levelName, const std::string& text);

// Number of threads of this process.
int ThreadCount();

}  // namespace vantorra::online::testing
