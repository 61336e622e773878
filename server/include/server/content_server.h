#pragma once
// The hosted content service: HTTP + JSON on top of a ContentStore. Endpoints, shapes and errors
// are documented in server/API.md; the shapes themselves live in online/protocol.h.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "server/config.h"
#include "server/content_store.h"
#include "server/rate_limiter.h"

namespace vantorra::server {

// The clocks the service reads; tests step them. The steady clock drives the rate limits and the
// session cache, the wall clock the times stored in the database (session use, sign-in counts).
struct ServiceClocks {
    RateLimiter::Clock steady = &std::chrono::steady_clock::now;
    std::function<std::chrono::system_clock::time_point()> wall = &std::chrono::system_clock::now;
};

class Service;

class ContentServer {
   public:
    // Creates the configured tags in the store.
    ContentServer(ServerConfig config, std::unique_ptr<ContentStore> store, ServiceClocks clocks = {});
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds the listening socket and returns its port (the chosen one when the configured port is
    // 0). Throws std::runtime_error when the address cannot be bound.
    int Bind();

    // Serves on the bound socket until Stop(); returns once every request in flight has been
    // answered and the worker threads have ended.
    void Run();

    // Stops accepting connections; requests in flight still finish. Safe from any thread. A Stop
    // just before Run starts listening can be missed by the HTTP library: call it again until Run
    // has returned (the program's signal watcher does).
    void Stop();

    ContentStore& store();

   private:
    class HttpServer;
    std::unique_ptr<Service> service_;
    std::unique_ptr<HttpServer> http_;
    std::atomic<bool> stopping_{false};
};

}  // namespace vantorra::server
