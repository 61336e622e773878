/*
 * Holds small stateless helpers for judging the text of a request and wording its refusal.
 * DefaultCode and StatusText turn an HTTP status into an error code and a message, while the
 * others check tokens and ids, parse counts, compare ETags and split paths. The checks and
 * ParseCount answer malformed input with false or nullopt, so the caller decides on the refusal.
 */
#include "request_parsing.h"

#include <algorithm>
#include <charconv>

namespace vantorra::server {

namespace error_code = protocol::error_code;

std::string_view DefaultCode(int status) {
    switch (status) {
        case 400:
            return error_code::kBadRequest;
        case 401:
            return error_code::kUnauthorized;
        case 403:
            return error_code::kForbidden;
        case 404:
            return error_code::kNotFound;
        case 405:
            return error_code::kMethodNotAllowed;
        case 409:
            return error_code::kConflict;
        case 408:
            return error_code::kRequestTimeout;
        case 413:
            return error_code::kPayloadTooLarge;
        case 422:
            return error_code::kInvalidContent;
        case 429:
            return error_code::kRateLimited;
        case 503:
            return error_code::kUnavailable;
        case 507:
            return error_code::kInsufficientStorage;
        default:
            // An unlisted status falls back by class: 502 gives kInternal and 416 gives
            // kBadRequest.
            return status >= 500 ? error_code::kInternal : error_code::kBadRequest;
    }
}

std::string StatusText(int status) {
    switch (status) {
        case 400:
            return "the request is malformed";
        case 404:
            return "no such endpoint";
        case 408:
            return "the request did not arrive in time";
        case 413:
            return "the request body is too large";
        case 414:
            return "the request target is too long";
        case 416:
            return "the range cannot be served";
        default:
            return "the request was refused (HTTP " + std::to_string(status) + ")";
    }
}

// Compares whole entries, so a method that is merely part of a longer entry does not match.
bool Allowed(std::string_view methods, std::string_view method) {
    const std::vector<std::string> entries = protocol::SplitTagIds(methods);
    return std::find(entries.begin(), entries.end(), method) != entries.end();
}

// 64 digits are the 32 bytes of NewSessionToken in hex; upper-case digits are refused.
bool IsTokenText(std::string_view token) {
    return token.size() == 64 && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool IsItemIdText(std::string_view id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        // The dashes sit where NewUuid puts them between its groups of 8, 4, 4, 4 and 12 digits.
        // The version and variant digits are not checked.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Only ASCII characters pass, so for accepted text the byte count equals the character count.
bool IsTagIdText(std::string_view tagId, std::size_t maxChars) {
    return !tagId.empty() && tagId.size() <= maxChars && std::all_of(tagId.begin(), tagId.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
               c == '_';
    });
}

std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t largest) {
    // Eighteen digits fit in 64 bits, as the largest int64 has nineteen.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    // from_chars stops at the first character it cannot use, so 12x parses as 12; comparing end
    // with the end of the text refuses it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > largest)
        return std::nullopt;
    return value;
}

bool EtagMatches(std::string_view header, std::string_view etag) {
    for (const std::string& listed : protocol::SplitTagIds(header)) {
        std::string_view entry = listed;
        // Dropping the weak mark and then the quotes lets W/"abc", "abc" and abc all match the
        // etag abc.
        if (entry.rfind("W/", 0) == 0) entry.remove_prefix(2);
        if (entry == "*") return true;
        // The size test keeps a lone quote from counting as both ends.
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
            entry = entry.substr(1, entry.size() - 2);
        }
        if (entry == etag) return true;
    }
    return false;
}

// Empty segments vanish: /a//b/ gives a and b. The views point into the memory behind path, which
// must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        if (path.front() == '/') {
            path.remove_prefix(1);
            continue;
        }
        const std::size_t slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        // The slash stays in front for the next round to remove.
        path.remove_prefix(slash);
    }
    return segments;
}

}  // namespace vantorra::server
