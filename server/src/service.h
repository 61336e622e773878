#pragma once
// The content service under the HTTP library. A request is judged from its headers first
// (admission: framing, endpoint, body limit, rate limits, authentication) before any byte of its
// body is read; only an admitted request reaches its endpoint, which reads the body itself.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "access_log.h"
#include "connection.h"
#include "refusal.h"
#include "server/config.h"
#include "server/content_server.h"
#include "server/content_store.h"
#include "server/http_body.h"
#include "server/query_string.h"
#include "server/rate_limiter.h"
#include "server/session_cache.h"

namespace vantorra::server {

enum class Endpoint { Health, SignIn, Session, Content, Item, Data, Subscription, Subscriptions, Tags };

// The request a worker thread serves, from its first byte to its answer.
struct RequestState {
    ConnectionStream* stream = nullptr;
    std::chrono::steady_clock::time_point start;
    bool admitted = false;    // its headers passed admission
    bool closeAfter = false;  // the connection closes after the answer
    bool bodyRead = false;    // all of its body was read
    std::string method;       // HEAD reads as GET
    Endpoint endpoint = Endpoint::Health;
    std::string itemId;  // the {id} path segment, as given
    BodyFraming framing;
    std::uint64_t bodyLimit = 0;
    std::string client;     // the client's address (named by a trusted proxy, or the peer's)
    std::string clientKey;  // AddressKey of it, for the limits
    std::string playerId;
    std::string tokenHash;
    QueryParameters query;
};

// The state of the request this thread serves.
RequestState& CurrentRequest();

// Bytes held in memory at once by the checks that need an upload's data whole.
class MemoryBudget {
   public:
    explicit MemoryBudget(std::uint64_t capacity) : capacity_(capacity) {}
    // Waits up to `wait` for `bytes` (at most the whole capacity); false when they did not free up.
    bool Acquire(std::uint64_t bytes, std::chrono::milliseconds wait);
    void Release(std::uint64_t bytes);

   private:
    std::uint64_t capacity_;
    std::uint64_t used_ = 0;
    std::mutex mutex_;
    std::condition_variable freed_;
};

class Service {
   public:
    Service(ServerConfig config, std::unique_ptr<ContentStore> store, ServiceClocks clocks);

    // Judges the request from its headers and fills CurrentRequest(). False with the refusal
    // written into res (and the connection marked to close when a body may follow).
    bool Admit(const httplib::Request& req, httplib::Response& res);
    // Answers an admitted request.
    void Serve(const httplib::Request& req, httplib::Response& res);
    // The service's error shape for a refusal the HTTP library made itself (malformed request
    // line or headers); the connection closes after it.
    bool ShapeLibraryRefusal(httplib::Response& res);
    void Log(const httplib::Request& req, const httplib::Response& res);
    void LogRefusedConnection(const std::string& remote);

    bool IsTrustedProxy(const std::string& address) const;
    const ServerConfig& config() const { return config_; }
    ContentStore& store() { return *store_; }

   private:
    std::optional<Refusal> Route(const httplib::Request& req, httplib::Response& res);
    // Marks the answer as closing the connection when a body may still be on its way.
    void CloseIfBodyUnread(httplib::Response& res);
    bool Reject(httplib::Response& res, const Refusal& refusal);
    std::string ClientAddress(const httplib::Request& req) const;
    std::optional<Refusal> Authenticate(const httplib::Request& req, httplib::Response& res);
    std::optional<std::string> FindPlayer(std::string_view token);
    double Weight(std::uint64_t bodyBytes) const;
    // The refusal for a body that could not be read to its end.
    Refusal BodyRefusal(const BodyReader& body) const;
    // After a body was read whole: charges what its size adds to the rate limits.
    void BodyWasRead(const BodyReader& body);
    std::optional<Refusal> ReadSmallBody(std::string& text);
    std::int64_t NowSeconds() const;

    // Endpoints.
    std::optional<Refusal> SignIn(httplib::Response& res);
    std::optional<Refusal> EndSession(httplib::Response& res);
    std::optional<Refusal> List(httplib::Response& res);
    std::optional<Refusal> GetItem(httplib::Response& res);
    std::optional<Refusal> GetData(const httplib::Request& req, httplib::Response& res);
    std::optional<Refusal> DeleteItem(httplib::Response& res);
    std::optional<Refusal> ChangeSubscription(httplib::Response& res, bool subscribe);
    std::optional<Refusal> ListSubscriptions(httplib::Response& res);
    std::optional<Refusal> Upload(const httplib::Request& req, httplib::Response& res);
    std::optional<Refusal> ParsePaging(std::int64_t defaultLimit, std::int64_t& offset,
                                       std::int64_t& limit) const;

    ServerConfig config_;
    std::unique_ptr<ContentStore> store_;
    ServiceClocks clocks_;
    RateLimiter playerLimits_;
    RateLimiter addressLimits_;
    SessionCache sessions_;
    AccessLog accessLog_;
    MemoryBudget checkMemory_;
    std::string uploadFolder_;
};

// Writes the refusal as the service's error body.
void SendRefusal(httplib::Response& res, const Refusal& refusal);
void SendJson(httplib::Response& res, int status, std::string body);

}  // namespace vantorra::server
