#include "raw_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>

namespace vantorra::server::testing {

RawSocket::RawSocket(int port, const char* from) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && from != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        // The local port stays 0, so the system picks one.
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
    if (fd_ >= 0) {
        // The limit applies to each recv, not to the whole answer.
        timeval timeout{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
}

RawSocket::~RawSocket() {
    if (fd_ >= 0) close(fd_);
}

bool RawSocket::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test process.
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string RawSocket::ReceiveUntil(std::string_view until) {
    std::string received;
    char buffer[4096];
    while (until.empty() || received.find(until) == std::string::npos) {
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        // Only 0 means that the peer closed; a timeout or error is negative.
        if (got == 0) closed_ = true;
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

bool RawSocket::Readable(int milliseconds) {
    pollfd watched{fd_, POLLIN, 0};
    return poll(&watched, 1, milliseconds) > 0;
}

std::string RawSocket::ReceiveAll(int seconds) {
    timeval timeout{seconds, 0};
    // The new timeout stays in force for later reads.
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return ReceiveUntil({});
}

}  // namespace vantorra::server::testing
