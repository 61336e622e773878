#include "server/content_server.h"

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "connection.h"
#include "service.h"

namespace vantorra::server {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection that closes after a refused body keeps reading (and dropping) what the
// client still sends, so the refusal reaches it instead of a reset connection.
constexpr std::chrono::milliseconds kDrainMost{2000};
constexpr std::chrono::milliseconds kDrainQuiet{250};

// The answer to a connection over its address's cap, written before the HTTP library sees it.
std::string TooManyConnections() {
    const std::string body = protocol::WriteError(
        {std::string(protocol::error_code::kRateLimited), "too many connections from this address"});
    return "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// The HTTP library's server with the connections run by the service: each connection's reads
// have deadlines (ConnectionStream) and each client address has a cap on its connections.
class ContentServer::HttpServer final : public httplib::Server {
   public:
    // One address may hold at most a quarter of the workers, whatever the configured cap says, so
    // that others are served while it holds all it may.
    explicit HttpServer(Service& service)
        : service_(service),
          slots_(service.config().connectionsPerAddress == 0
                     ? 0
                     : std::min(service.config().connectionsPerAddress,
                                std::max(1, service.config().threads / 4))) {}

    // The library listens with a backlog of 5: when more clients connect at once, the kernel
    // drops their SYNs and they retry only after a second or more. Listening again on the bound
    // socket widens the queue.
    void WidenBacklog() {
        const socket_t sock = svr_sock_;
        if (sock != INVALID_SOCKET) ::listen(sock, SOMAXCONN);
    }

    void Stopping() { stopping_ = true; }

   private:
    bool process_and_close_socket(socket_t sock) override {
        const ServerConfig& config = service_.config();
        bool served = true;
        {
            ConnectionStream stream(sock, std::chrono::seconds(15));
            // A trusted proxy carries many clients' connections and limits them per client itself.
            const bool proxy = service_.IsTrustedProxy(stream.remoteAddress());
            const std::string key = AddressKey(stream.remoteAddress());
            const std::optional<ConnectionSlots::Slot> slot =
                proxy ? std::nullopt : slots_.Open(key.empty() ? stream.remoteAddress() : key);
            if (!proxy) {
                if (!slot) {
                    stream.WriteAll(TooManyConnections());
                    stream.DrainBeforeClose(std::chrono::milliseconds(100), std::chrono::milliseconds(20));
                    service_.LogRefusedConnection(stream.remoteAddress());
                    return Close(sock, true);
                }
            }
            while (!stopping_) {
                if (!stream.AwaitRequest(std::chrono::seconds(5), stopping_)) break;
                // All the headers must come within the header time of the request's first byte;
                // admission then gives the body its own time.
                stream.SetReadDeadline(Clock::now() + std::chrono::seconds(config.headerTimeoutSeconds));
                RequestState& state = CurrentRequest();
                state = RequestState{};
                state.stream = &stream;
                state.start = Clock::now();
                bool closed = false;
                served = process_request(stream, false, closed, nullptr);
                const bool refusedBody = state.closeAfter || stream.timedOut();
                if (!served || closed || refusedBody) {
                    if (refusedBody) stream.DrainBeforeClose(kDrainMost, kDrainQuiet);
                    break;
                }
            }
            CurrentRequest() = RequestState{};
        }
        return Close(sock, served);
    }

    static bool Close(socket_t sock, bool served) {
        shutdown(sock, SHUT_RDWR);
        close(sock);
        return served;
    }

    Service& service_;
    ConnectionSlots slots_;
    std::atomic<bool> stopping_{false};
};

ContentServer::ContentServer(ServerConfig config, std::unique_ptr<ContentStore> store, ServiceClocks clocks)
    : service_(std::make_unique<Service>(std::move(config), std::move(store), std::move(clocks))),
      http_(std::make_unique<HttpServer>(*service_)) {
    HttpServer& http = *http_;
    Service& service = *service_;
    const int threads = service.config().threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_tcp_nodelay(true);
    http.set_keep_alive_timeout(5);
    http.set_keep_alive_max_count(1'000'000);
    http.set_read_timeout(15);
    http.set_write_timeout(15);

    // Every request is judged from its headers first: the refusals of bad framing, unknown
    // endpoints, bodies where none belong or over their limit, rate limits and missing sign-ins
    // go out before any byte of the body is read. A client that asks for 100 Continue is judged
    // before it is told to send.
    http.set_expect_100_continue_handler([&service](const httplib::Request& req, httplib::Response& res) {
        return service.Admit(req, res) ? 100 : res.status;
    });
    http.set_pre_routing_handler([&service](const httplib::Request& req, httplib::Response& res) {
        return service.Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                       : httplib::Server::HandlerResponse::Handled;
    });
    // Bodies are read by the service itself (the content reader of the library is never used),
    // with their limits counted as the bytes arrive.
    const auto serve = [&service](const httplib::Request& req, httplib::Response& res) {
        service.Serve(req, res);
    };
    const auto serveWithBody = [&service](const httplib::Request& req, httplib::Response& res,
                                          const httplib::ContentReader&) { service.Serve(req, res); };
    http.Get(".*", serve);
    http.Options(".*", serve);
    http.Post(".*", httplib::Server::HandlerWithContentReader(serveWithBody));
    http.Put(".*", httplib::Server::HandlerWithContentReader(serveWithBody));
    http.Patch(".*", httplib::Server::HandlerWithContentReader(serveWithBody));
    http.Delete(".*", httplib::Server::HandlerWithContentReader(serveWithBody));
    // Refusals made by the HTTP library itself (a malformed request line or headers) get the
    // service's error shape too, and close the connection: what follows cannot be trusted.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([&service](const httplib::Request&, httplib::Response& res) {
            return service.ShapeLibraryRefusal(res) ? httplib::Server::HandlerResponse::Handled
                                                    : httplib::Server::HandlerResponse::Unhandled;
        }));
    http.set_logger(
        [&service](const httplib::Request& req, const httplib::Response& res) { service.Log(req, res); });
}

ContentServer::~ContentServer() { Stop(); }

int ContentServer::Bind() {
    const std::string& host = service_->config().listenHost;
    const int port = service_->config().listenPort;
    if (port == 0) {
        const int chosen = http_->bind_to_any_port(host);
        if (chosen <= 0) throw std::runtime_error("cannot listen on " + host + ":0");
        http_->WidenBacklog();
        return chosen;
    }
    if (!http_->bind_to_port(host, port)) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    http_->WidenBacklog();
    return port;
}

void ContentServer::Run() {
    if (!stopping_) http_->listen_after_bind();
}

void ContentServer::Stop() {
    stopping_ = true;
    http_->Stopping();
    http_->stop();
}

ContentStore& ContentServer::store() { return service_->store(); }

}  // namespace vantorra::server
