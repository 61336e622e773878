#pragma once
// Identifiers, tokens and time stamps the service hands out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantorra::server {

// Fills the buffer from the kernel's random source (getrandom); throws std::system_error when
// the source fails, so no identifier is ever made from weak randomness.
void FillSecureRandom(std::uint8_t* bytes, std::size_t count);

// A session token: 256 random bits as 64 lower-case hexadecimal digits.
std::string NewSessionToken();

// A random (version 4) UUID in its 36-character text form, for players and items.
std::string NewUuid();

// RFC 3339 in UTC with milliseconds, e.g. "2024-05-01T12:34:56.789Z".
std::string FormatRfc3339(std::chrono::system_clock::time_point time);

}  // namespace vantorra::server
