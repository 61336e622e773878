#pragma once
// SHA-256 (FIPS 180-4). The service stores session tokens only as their digests and uses the
// digest of an item's data as its ETag.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantorra::server {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);

std::string ToHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace vantorra::server
