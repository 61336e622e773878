#pragma once
// A small HTTP client driven from the frame loop: Send starts a transfer and returns at once, Poll
// moves every transfer on without blocking and calls the completion of each one that ended.
// Every request has a timeout. Two variants, chosen when the game is built:
//   - the desktop's, over libcurl's multi interface (src/http_client.cpp). No thread is started:
//     addresses must be IP literals (no resolver), proxies are not used;
//   - the web page's, over the browser's fetch API (src/fetch/http_client.cpp). The browser
//     resolves host names and applies its own rules (same origin, CORS, forbidden headers).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantorra::online {

struct HttpFormPart {
    std::string name;
    std::string value;
    std::string fileName;     // a file part when not empty
    std::string contentType;  // of a file part
};

struct HttpRequest {
    std::string method = "GET";  // GET, POST, PUT or DELETE
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    // The body (with its type) of a POST or PUT; ignored when form is not empty.
    std::string body;
    std::string contentType;
    // A multipart/form-data body.
    std::vector<HttpFormPart> form;
    long timeoutMs = 30'000;         // the whole transfer
    long connectTimeoutMs = 10'000;  // the connection, within the whole
    std::size_t maxResponseBytes = 64u * 1024u * 1024u;
};

struct HttpResult {
    enum class Failure { None, Network, Timeout, TooLarge };
    Failure failure = Failure::None;
    std::string failureMessage;  // set with a failure
    long status = 0;             // HTTP status of an answer
    std::string body;
};

// Whether the client may be given host names (the browser's fetch), or only IP literals
// (libcurl, whose resolver would start a thread).
bool HttpClientResolvesHostNames();

class HttpClient {
   public:
    using Completion = std::function<void(HttpResult)>;

    HttpClient();
    ~HttpClient();  // abandons transfers under way without calling their completions
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request. `done` is called from a later Poll, on the calling thread, exactly once
    // (with a Network failure when the transfer could not even start).
    void Send(HttpRequest request, Completion done);

    // Moves transfers on and calls the completions of those that ended. Never waits for the
    // network. A completion may Send again; that transfer starts with the next Poll.
    void Poll();

    std::size_t pendingCount() const;

   private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorra::online
