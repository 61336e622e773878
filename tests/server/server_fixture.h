#pragma once
// Shared set-up of the server tests: a fresh database of either kind, the content server on a
// free port of 127.0.0.1, and a small HTTP client that speaks the service's protocol.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/protocol.h"
#include "server/config.h"
#include "server/content_server.h"
#include "test_support/temp_dir.h"

namespace vantorra::server::testing {

enum class Backend { Sqlite, Postgres };
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

using test_support::TempDir;

// A new empty database of the backend ("sqlite:..." inside dir, or a fresh PostgreSQL schema).
// Nothing, with the reason in unavailable, when the PostgreSQL test cluster cannot run.
std::optional<std::string> NewDatabase(Backend backend, const TempDir& dir, std::string& unavailable);

// VANTORRA_SKIP_POSTGRES=1: tests skip, instead of failing, when PostgreSQL cannot run.
bool SkipPostgres();

// Every file the backend keeps its data in (to look for what must never be stored).
std::vector<std::filesystem::path> StorageFiles(Backend backend, const TempDir& dir);

// Clocks a test moves forward: real time plus an offset that Advance adds to, for both clocks.
class SteppedClocks {
   public:
    ServiceClocks clocks() const;
    void Advance(std::chrono::seconds by) { *offset_ += std::chrono::nanoseconds(by).count(); }
    // Moves the wall clock to a second past the next full hour, so that counts per hour do not
    // roll over while a test runs.
    void StartAnHour();

   private:
    std::shared_ptr<std::atomic<std::int64_t>> offset_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

// The content server running in this process on its own thread.
class RunningServer {
   public:
    explicit RunningServer(ServerConfig config, ServiceClocks clocks = {});
    ~RunningServer();
    int port() const { return port_; }
    ContentServer& server() { return *server_; }

   private:
    std::unique_ptr<ContentServer> server_;
    std::thread thread_;
    int port_ = 0;
};

// The test configuration: loopback, a free port, no cap on connections per address, no access
// log (set VANTORRA_TEST_ACCESS_LOG to "-" or a file to see one while a test misbehaves).
ServerConfig TestConfig(const std::string& database);

// Form parts of an upload; data is the file part. Upload().Name("x").Tags({...}) and so on.
struct Upload {
    std::string name = "Level";
    std::string description;
    std::string customId;
    std::string isPublic = "true";
    std::vector<std::string> tagIds;
    std::string data = "payload";

    Upload& Name(std::string value) { return Set(name, std::move(value)); }
    Upload& Description(std::string value) { return Set(description, std::move(value)); }
    Upload& CustomId(std::string value) { return Set(customId, std::move(value)); }
    Upload& IsPublic(std::string value) { return Set(isPublic, std::move(value)); }
    Upload& Tags(std::vector<std::string> value) {
        tagIds = std::move(value);
        return *this;
    }
    Upload& Data(std::string value) { return Set(data, std::move(value)); }

   private:
    Upload& Set(std::string& field, std::string value) {
        field = std::move(value);
        return *this;
    }
};

// One player talking to the service.
class Player {
   public:
    explicit Player(int port);
    void SignIn();  // fails the test when sign-in does not succeed
    const std::string& id() const { return id_; }
    const std::string& token() const { return token_; }

    httplib::Result Get(const std::string& path);
    httplib::Result Delete(const std::string& path);
    httplib::Result Put(const std::string& path);
    httplib::Result Post(const std::string& path, const std::string& body, const std::string& contentType);
    httplib::Result Send(const Upload& upload);

    // Helpers that expect success and read the answer.
    protocol::ContentItem Create(const Upload& upload);
    protocol::ContentPage List(const std::string& query);
    protocol::ContentItem Item(const std::string& id, bool statistics);

    httplib::Client& http() { return http_; }

   private:
    httplib::Headers Auth() const;
    httplib::Client http_;
    std::string id_;
    std::string token_;
};

// A raw HTTP/1.1 request: request line, Host, the given header lines, the body.
std::string RawRequest(const std::string& requestLine, const std::vector<std::string>& headers,
                       const std::string& body = "");
// The multipart body of an upload, by hand (boundary "XyZ"), for requests sent on a raw socket.
std::string MultipartBody(const Upload& upload);
// A body in the chunked coding, in chunks of `size` bytes.
std::string Chunked(const std::string& body, std::size_t size);

// A level file the game's reader accepts, and the info record pointing at a level item.
std::string LevelFileText(const std::string& name, const std::string& comment = "");
std::string LevelInfoText(const std::string& name, const std::string& levelContentId);

// A test run once per backend, with a fresh database and a server started on demand.
class ServerTest : public ::testing::TestWithParam<Backend> {
   protected:
    void SetUp() override;
    // Starts the server (replacing a running one); returns its port.
    int Start(ServerConfig config, ServiceClocks clocks = {});
    int Start() { return Start(TestConfig(*database_)); }

    TempDir dir_;
    std::optional<std::string> database_;
    std::unique_ptr<RunningServer> server_;
};

// The error code of a refusal body ("" when it is not one).
std::string ErrorCode(const httplib::Result& result);

}  // namespace vantorra::server::testing
