/*
 * Computes SHA-256 digests, in pieces or in one call, and writes bytes as lowercase hex. Input is
 * cut into 64-byte blocks that Compress folds into an eight-word state, while a shorter remainder
 * waits in the hasher's buffer for more data or for the padding. How the input is split between
 * Update calls does not affect the digest. Finish folds the padding into the same state and does
 * not reset it, so a hasher serves one message only.
 */
#include "engine/sha256.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Bits must lie between 1 and 31, since 0 would shift by the full 32 bits, which is undefined. The
// callers here pass constants from 2 to 25.
constexpr std::uint32_t RotateRight(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

// Reads exactly 64 bytes from block, so the caller must have that many available.
void Compress(std::array<std::uint32_t, 8>& state, const std::uint8_t* block) {
    std::array<std::uint32_t, 64> schedule{};
    for (int i = 0; i < 16; ++i) {
        // Words are read big-endian byte by byte, whatever the host's byte order: 61 62 63 80
        // becomes 0x61626380.
        schedule[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
                      (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    }
    // Each further word mixes four earlier ones, for example words 0, 1, 9 and 14 for word 16.
    // Sums wrap modulo 2^32, as the algorithm requires.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 =
            RotateRight(schedule[i - 15], 7) ^ RotateRight(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
        const std::uint32_t s1 =
            RotateRight(schedule[i - 2], 17) ^ RotateRight(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choose + kRoundConstants[i] + schedule[i];
        const std::uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // The shift runs from h down to a, so each variable takes its neighbour's old value;
        // another order would overwrite values still needed.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the incoming state rather than stored over it, which chains this block to those
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

void Sha256Hasher::Update(std::string_view data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t size = data.size();
    length_ += size;
    // Tops up a partly filled buffer first. With 60 bytes held and 10 new ones, 4 complete the
    // block and the other 6 start the next.
    if (blockSize_ > 0) {
        const std::size_t take = std::min(size, block_.size() - blockSize_);
        std::memcpy(block_.data() + blockSize_, bytes, take);
        blockSize_ += take;
        bytes += take;
        size -= take;
        // Must return here: the last line of the method would otherwise set blockSize_ to 0 and
        // lose the bytes gathered so far.
        if (blockSize_ < block_.size()) return;
        Compress(state_, block_.data());
        blockSize_ = 0;
    }
    // Whole blocks are hashed straight from the input without a copy. What remains is under 64
    // bytes, so the buffer is never left full between calls.
    for (; size >= 64; bytes += 64, size -= 64) Compress(state_, bytes);
    if (size > 0) std::memcpy(block_.data(), bytes, size);
    blockSize_ = size;
}

Sha256Digest Sha256Hasher::Finish() {
    // Padding: a 1 bit, zeros, then the message length in bits as a big-endian 64-bit number.
    std::array<std::uint8_t, 128> tail{};
    if (blockSize_ > 0) std::memcpy(tail.data(), block_.data(), blockSize_);
    tail[blockSize_] = 0x80;
    // The 0x80 byte and the 8 length bytes must fit behind the held bytes: 55 + 1 + 8 fills one
    // block exactly, while 56 held bytes need a second.
    const std::size_t tailSize = blockSize_ < 56 ? 64 : 128;
    const std::uint64_t bitLength = length_ * 8;
    // Fills the length from the last byte backwards: a 3-byte message has 24 bits, so the final
    // byte is 0x18 and the seven before it are 0.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bitLength >> (8 * i));
    for (std::size_t offset = 0; offset < tailSize; offset += 64) Compress(state_, tail.data() + offset);

    Sha256Digest digest{};
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<std::uint8_t>(state_[i] >> 24);
        digest[4 * i + 1] = static_cast<std::uint8_t>(state_[i] >> 16);
        digest[4 * i + 2] = static_cast<std::uint8_t>(state_[i] >> 8);
        digest[4 * i + 3] = static_cast<std::uint8_t>(state_[i]);
    }
    return digest;
}

Sha256Digest Sha256(std::string_view data) {
    Sha256Hasher hasher;
    hasher.Update(data);
    return hasher.Finish();
}

std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(count * 2, '0');
    for (std::size_t i = 0; i < count; ++i) {
        // High four bits first, so the byte 0xa5 becomes "a5".
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

std::string Sha256Hex(std::string_view data) {
    const Sha256Digest digest = Sha256(data);
    return ToHex(digest.data(), digest.size());
}

}  // namespace engine
