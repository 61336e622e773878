#pragma once
// SHA-256 (FIPS 180-4), a library of its own (vantorra_engine_hash) that needs nothing else, so
// the game and the content service share it: the service keeps session tokens only as their
// digests and uses the digest of an item's data as its ETag; the game prints the digest of its
// simulation state after a scripted run.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);

// `count` bytes as lower-case hexadecimal digits, two per byte.
std::string ToHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace engine
