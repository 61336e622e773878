/*
 * Checks text byte by byte as UTF-8 and splits text into search words. TextProblem chains the
 * checks in a fixed order: validity first, because CountCodePoints gives a true count only for
 * well-formed input, then NUL, then length. SearchWords stands apart and does no checking of its
 * own.
 */
#include "server/text.h"

#include <cstdint>

namespace vantorra::server {

bool IsValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t smallest = 0;
        if ((lead & 0xe0) == 0xc0) {
            length = 2, codePoint = lead & 0x1fu, smallest = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3, codePoint = lead & 0x0fu, smallest = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
        } else {
            return false;
        }
        // Written as a subtraction, which cannot wrap since i < size. It keeps the loop below
        // inside the text when a sequence is cut off at the end.
        if (size - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xc0) != 0x80) return false;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3fu);
        }
        // Rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
        // Four bytes can encode up to 0x1fffff, hence the upper bound.
        if (codePoint < smallest || codePoint > 0x10ffff) return false;
        // Surrogate halves belong to UTF-16 only: ED A0 80 decodes to 0xd800 and is refused.
        if (codePoint >= 0xd800 && codePoint <= 0xdfff) return false;
        i += length;
    }
    return true;
}

std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        // Continuation bytes (10xxxxxx) are skipped, so each character counts once, at its lead
        // byte.
        if ((static_cast<unsigned char>(byte) & 0xc0) != 0x80) ++count;
    }
    return count;
}

std::string TextProblem(std::string_view text, std::size_t maxChars) {
    if (!IsValidUtf8(text)) return "is not valid UTF-8";
    if (text.find('\0') != std::string_view::npos) return "holds a NUL character";
    if (CountCodePoints(text) > maxChars) return "is longer than " + std::to_string(maxChars) + " characters";
    return {};
}

std::vector<std::string> SearchWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        // Bytes from 0x80 up count as letters, so a multi-byte character is never split. Only
        // ASCII is lower-cased below.
        const bool letterOrDigit = (value >= '0' && value <= '9') || (value >= 'a' && value <= 'z') ||
                                   (value >= 'A' && value <= 'Z') || value >= 0x80;
        if (letterOrDigit) {
            word += (value >= 'A' && value <= 'Z') ? static_cast<char>(value - 'A' + 'a') : byte;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so empty it before the next word.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace vantorra::server
