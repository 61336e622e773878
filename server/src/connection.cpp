/*
 * Wraps one accepted socket in a buffered stream whose reads end at a deadline, and counts the
 * open connections of each client address. A read first uses up the bytes of buffer_ between
 * begin_ and end_, then polls until the nearer of readDeadline_ and a fixed gap, and only then
 * calls recv. A connection's loop calls AwaitRequest, then SetReadDeadline, then reads, and
 * DrainBeforeClose when it closes with input possibly left. The stream has no lock and does not
 * close its socket, while ConnectionSlots guards its map with a mutex.
 */
#include "connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantorra::server {

namespace {

// The longest a read waits for its next byte, whatever the deadline.
constexpr std::chrono::seconds kMaxReadGap{15};

std::string NumericHost(const sockaddr_storage& address, socklen_t length, int& port) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    // The numeric flags keep getnameinfo from a reverse DNS lookup, which could block the worker.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        port = 0;
        return {};
    }
    port = std::atoi(service);
    return host;
}

int MillisecondsUntil(ConnectionStream::Clock::time_point until) {
    const auto left = until - ConnectionStream::Clock::now();
    if (left <= std::chrono::milliseconds(0)) return 0;
    // The cast cuts off fractions, so 1 is added: with 0.4 ms left, poll gets 1 and not 0, which
    // would make the callers spin. The cap keeps a far deadline such as time_point::max() within
    // an int.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
    return static_cast<int>(std::min<long long>(ms, 60'000));
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, std::chrono::milliseconds writeTimeout)
    : sock_(sock), writeTimeout_(writeTimeout) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        remoteAddress_ = NumericHost(address, length, remotePort_);
}

bool ConnectionStream::WaitReadable(Clock::time_point until) const {
    while (true) {
        pollfd watched{sock_, POLLIN, 0};
        const int ready = poll(&watched, 1, MillisecondsUntil(until));
        if (ready > 0) return true;
        // A poll that ran out may only have reached the 60-second cap of one step, so the clock
        // decides whether the wait is over.
        if (ready == 0) {
            if (Clock::now() >= until) return false;
            continue;
        }
        if (errno != EINTR) return false;
    }
}

bool ConnectionStream::is_readable() const {
    // Bytes already in buffer_ have left the socket, so poll would not report them.
    return begin_ < end_ || WaitReadable(std::min(readDeadline_, Clock::now() + kMaxReadGap));
}

bool ConnectionStream::is_writable() const {
    pollfd watched{sock_, POLLOUT, 0};
    // poll also returns a positive count for an error or hangup alone, hence the check for
    // POLLOUT.
    return poll(&watched, 1, static_cast<int>(writeTimeout_.count())) > 0 && (watched.revents & POLLOUT) != 0;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (size == 0) return 0;
    // Buffered bytes are handed out before the deadline is looked at, and the result may be short:
    // with 10 left and a size of 100 it is 10.
    if (begin_ < end_) {
        const std::size_t count = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, count);
        begin_ += count;
        return static_cast<ssize_t>(count);
    }
    const Clock::time_point gap = Clock::now() + kMaxReadGap;
    if (!WaitReadable(std::min(readDeadline_, gap))) {
        timedOut_ = true;
        return -1;
    }
    while (true) {
        // Small reads go through the buffer (the HTTP library reads headers a byte at a time);
        // large ones straight into the caller's memory.
        const bool buffered = size < buffer_.size();
        const ssize_t got = recv(sock_, buffered ? buffer_.data() : ptr, buffered ? buffer_.size() : size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got;
        if (!buffered) return got;
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        // If recv brought 500 bytes for a read of 1, begin_ becomes 1 and end_ 500, and the next
        // 499 such reads need no system call.
        const std::size_t count = std::min(size, end_);
        std::memcpy(ptr, buffer_.data(), count);
        begin_ = count;
        return static_cast<ssize_t>(count);
    }
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    while (true) {
        if (!is_writable()) return -1;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which would end the process by default. The call may send only part of the bytes;
        // WriteAll loops over the rest.
        const ssize_t sent = send(sock_, ptr, size, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return sent;
    }
}

bool ConnectionStream::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = write(bytes.data(), bytes.size());
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = remoteAddress_;
    port = remotePort_;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        ip = NumericHost(address, length, port);
    }
}

bool ConnectionStream::AwaitRequest(std::chrono::milliseconds idle, const std::atomic<bool>& stopping) {
    // The previous request's reads may have fetched the start of the next one already.
    if (begin_ < end_) return true;
    const Clock::time_point until = Clock::now() + idle;
    while (!stopping) {
        // In short steps, so that a stopping server closes idle connections at once.
        const Clock::time_point step = std::min(until, Clock::now() + std::chrono::milliseconds(100));
        pollfd watched{sock_, POLLIN, 0};
        const int ready = poll(&watched, 1, MillisecondsUntil(step));
        if (ready > 0) return (watched.revents & POLLIN) != 0;
        if (ready < 0 && errno != EINTR) return false;
        if (Clock::now() >= until) return false;
    }
    return false;
}

void ConnectionStream::SetReadDeadline(Clock::time_point deadline) {
    readDeadline_ = deadline;
    // Cleared so that a timeout in one request does not mark the next.
    timedOut_ = false;
}

void ConnectionStream::DrainBeforeClose(std::chrono::milliseconds most, std::chrono::milliseconds quiet) {
    shutdown(sock_, SHUT_WR);
    const Clock::time_point until = Clock::now() + most;
    char sink[16384];
    while (Clock::now() < until) {
        // The quiet wait starts again after each chunk, but `until` stays fixed, so a client that
        // keeps sending cannot prolong the drain.
        if (!WaitReadable(std::min(until, Clock::now() + quiet))) return;
        const ssize_t got = recv(sock_, sink, sizeof sink, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
    }
}

std::string AddressKey(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &v4, text, sizeof text);
        return text;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return {};
    static constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // The last four bytes of a mapped address are the IPv4 address, so both spellings of one
    // client give the same key.
    if (std::memcmp(v6.s6_addr, kMappedPrefix, sizeof kMappedPrefix) == 0) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &v4, text, sizeof text);
        return text;
    }
    std::memset(v6.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

ConnectionSlots::Slot::~Slot() {
    // A moved-from slot has no owner left and must not release the count a second time.
    if (slots_ == nullptr) return;
    std::lock_guard lock(slots_->mutex_);
    const auto found = slots_->open_.find(key_);
    if (found != slots_->open_.end() && --found->second <= 0) slots_->open_.erase(found);
}

std::optional<ConnectionSlots::Slot> ConnectionSlots::Open(const std::string& key) {
    std::lock_guard lock(mutex_);
    int& count = open_[key];
    if (perAddress_ > 0 && count >= perAddress_) {
        if (count == 0) open_.erase(key);
        return std::nullopt;
    }
    ++count;
    // The Slot is moved into the optional while the mutex is still held. The emptied temporary
    // leaves its destructor before locking; otherwise it would deadlock here. The slot points back
    // to this object, which must outlive it.
    return Slot(this, key);
}

int ConnectionSlots::Count(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(key);
    return found == open_.end() ? 0 : found->second;
}

}  // namespace vantorra::server
