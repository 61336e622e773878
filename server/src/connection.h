#pragma once
// The service's side of one TCP connection. Reads run against deadlines (all of a request's
// headers, all of its body) rather than a timeout per read, so a client that trickles a byte at a
// time cannot keep a worker for longer than those; and the number of connections open from one
// client address is capped, so one address cannot take every worker.

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/http_body.h"

namespace vantorra::server {

class ConnectionStream final : public httplib::Stream, public ByteSource {
   public:
    using Clock = std::chrono::steady_clock;

    // Takes the socket (it stays open until the caller closes it). Each write may wait this long
    // for the client to take bytes.
    ConnectionStream(socket_t sock, std::chrono::milliseconds writeTimeout);

    // httplib::Stream
    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

    // ByteSource, for the service's own body reading.
    std::ptrdiff_t Read(char* buffer, std::size_t capacity) override { return read(buffer, capacity); }

    // Waits for the first byte of a next request: true once one is there, false when `idle`
    // passed, the client closed, or `stopping` became true.
    bool AwaitRequest(std::chrono::milliseconds idle, const std::atomic<bool>& stopping);
    // Reads fail once the deadline passes; timedOut() then says that was the reason.
    void SetReadDeadline(Clock::time_point deadline);
    bool timedOut() const { return timedOut_; }
    // Writes the bytes whole, or fails.
    bool WriteAll(std::string_view bytes);
    // Before closing while the client may still be sending: stops sending, then reads and drops
    // what arrives until nothing came for `quiet` or `most` has passed. Closing a socket with
    // unread bytes resets the connection, which can destroy the answer before the client read it.
    void DrainBeforeClose(std::chrono::milliseconds most, std::chrono::milliseconds quiet);

    const std::string& remoteAddress() const { return remoteAddress_; }

   private:
    // Waits until the socket is readable (true) or the deadline passes (false).
    bool WaitReadable(Clock::time_point until) const;

    socket_t sock_;
    std::chrono::milliseconds writeTimeout_;
    std::array<char, 16384> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    Clock::time_point readDeadline_ = Clock::time_point::max();
    bool timedOut_ = false;
    std::string remoteAddress_;
    int remotePort_ = 0;
};

// A client address as the limits count it: IPv4 as it is (also when mapped into IPv6), IPv6 by
// its /64 network, which one subscriber usually holds whole. "" for text that is no address.
std::string AddressKey(const std::string& address);

// The open connections per client address.
class ConnectionSlots {
   public:
    // perAddress 0 turns the cap off.
    explicit ConnectionSlots(int perAddress) : perAddress_(perAddress) {}

    class Slot {
       public:
        Slot(ConnectionSlots* slots, std::string key) : slots_(slots), key_(std::move(key)) {}
        Slot(Slot&& other) noexcept : slots_(other.slots_), key_(std::move(other.key_)) {
            other.slots_ = nullptr;
        }
        Slot& operator=(Slot&&) = delete;
        ~Slot();

       private:
        ConnectionSlots* slots_;
        std::string key_;
    };

    // A slot for one more connection from the address, or nothing when it has all it may.
    std::optional<Slot> Open(const std::string& key);
    int Count(const std::string& key);

   private:
    int perAddress_;
    std::mutex mutex_;
    std::map<std::string, int> open_;
};

}  // namespace vantorra::server
