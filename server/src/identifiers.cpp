/*
 * Draws session tokens and UUIDs from the kernel's random source and formats times as UTC text.
 * Both generators fill a byte array through FillSecureRandom and turn it into hex, so a failing
 * random source reaches their callers as an exception. FormatRfc3339 stands apart from them and
 * keeps no state.
 */
#include "server/identifiers.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/sha256.h"

namespace vantorra::server {

void FillSecureRandom(std::uint8_t* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // asks for the remainder until the count is met.
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::string NewSessionToken() {
    std::array<std::uint8_t, 32> bytes{};
    FillSecureRandom(bytes.data(), bytes.size());
    return engine::ToHex(bytes.data(), bytes.size());
}

std::string NewUuid() {
    std::array<std::uint8_t, 16> bytes{};
    FillSecureRandom(bytes.data(), bytes.size());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    const std::string hex = engine::ToHex(bytes.data(), bytes.size());
    return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) +
           '-' + hex.substr(20, 12);
}

std::string FormatRfc3339(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = time.time_since_epoch();
    // Rounding down, not toward zero, keeps the milliseconds non-negative before 1970: -1.5 s
    // becomes second -2 plus 500 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis.count()));
    return text;
}

}  // namespace vantorra::server
