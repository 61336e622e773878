#pragma once
// A plain TCP connection to the server on 127.0.0.1, for requests no HTTP client library sends.

#include <string>
#include <string_view>

namespace vantorra::server::testing {

class RawSocket {
   public:
    // Connects at once; connected() is false when nobody listens on the port. `from` is the
    // local address to connect from (any address of 127.0.0.0/8 works as another client).
    explicit RawSocket(int port, const char* from = nullptr);
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes);
    // Reads until what was read holds `until`, the peer closes, or 10 s pass without data.
    std::string ReceiveUntil(std::string_view until);
    // Reads until the peer closes or `seconds` pass without data; closed() tells which.
    std::string ReceiveAll(int seconds = 10);
    bool closed() const { return closed_; }
    // Whether an answer (or the close) has arrived, waiting up to `milliseconds`.
    bool Readable(int milliseconds);

   private:
    int fd_ = -1;
    bool closed_ = false;
};

}  // namespace vantorra::server::testing
