#include "online_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "engine/paths.h"
#include "engine/prefs.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "online/level_info.h"

namespace vantorra::online::testing {

namespace {

// A socket bound to a free port of 127.0.0.1; returns the descriptor and sets `port`.
int BoundSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorra-online-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TestDataFolder::TestDataFolder() {
    setenv("VANTORRA_DATA_DIR", path().c_str(), 1);
    unsetenv(std::string(kContentUrlVariable).c_str());
    engine::paths::ResetForTests();
    engine::PlayerPrefs::ResetForTests();
}

TestDataFolder::~TestDataFolder() {
    engine::PlayerPrefs::ResetForTests();
    unsetenv("VANTORRA_DATA_DIR");
    engine::paths::ResetForTests();
}

ServerProcess::ServerProcess(std::filesystem::path folder, std::vector<std::string> options)
    : folder_(std::move(folder)), options_(std::move(options)) {
    Start();
}

ServerProcess::~ServerProcess() { Stop(); }

void ServerProcess::Start() {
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
    process_ = std::make_unique<server::testing::ChildProcess>(argv);
    const std::string line = process_->ReadLine(20'000);
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0) {
        process_.reset();
        throw std::runtime_error("the content server did not start: \"" + line + "\"");
    }
    url_ = "http://" + line.substr(prefix.size());
}

void ServerProcess::Stop() {
    if (!process_) return;
    process_->Signal(SIGTERM);
    process_->Wait();
    process_.reset();
}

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
    fd_ = BoundSocket(port_);
    if (listen(fd_, 16) != 0) {
        close(fd_);
        throw std::runtime_error("listen failed");
    }
}

SilentListener::~SilentListener() { close(fd_); }

int ClosedPort() {
    int port = 0;
    close(BoundSocket(port));
    return port;
}

bool StepUntil(engine::World& world, const std::function<bool()>& done, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.Step(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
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
    LevelStore::EnsureFolder(LevelStore::SaveFolder());
    LevelStore::WriteLevelText(LevelStore::LevelFilePath(LevelStore::SaveFolder(), levelName), text);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

}  // namespace vantorra::online::testing
