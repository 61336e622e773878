#pragma once
// SHA-256 (FIPS 180-4), a library of its own (vantorra_engine_hash) that needs nothing else, so
// the game and the content service share it: the service keeps session tokens only as their
// digests and uses the digest of an item's data (whole, or as it arrives) as its ETag; the game
// prints the digest of its simulation state after a scripted run.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);

// The digest of data that arrives in pieces (an upload on its way to a temporary file).
class Sha256Hasher {
   public:
    void Update(std::string_view data);
    // The digest of everything given; the hasher is spent afterwards.
    Sha256Digest Finish();

   private:
    std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> block_{};
    std::size_t blockSize_ = 0;
    std::uint64_t length_ = 0;
};

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view data);

std::string ToHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace engine
