#pragma once
// The hosted content service: HTTP + JSON on top of a ContentStore. Endpoints, shapes and errors
// are documented in server/API.md; the shapes themselves live in online/protocol.h.

#include <memory>

#include "server/config.h"
#include "server/content_store.h"
#include "server/rate_limiter.h"

namespace vantorra::server {

class ContentServer {
   public:
    // Creates the configured tags in the store. The clock drives the rate limits (tests step it).
    ContentServer(ServerConfig config, std::unique_ptr<ContentStore> store,
                  RateLimiter::Clock clock = &std::chrono::steady_clock::now);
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
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorra::server
