#pragma once
// Small parsers and tables of the HTTP layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/protocol.h"

namespace vantorra::server {

// The error code that goes with an HTTP status.
std::string_view DefaultCode(int status);

// Messages for refusals the HTTP library makes before a request reaches the service.
std::string StatusText(int status);

// Whether method is one of the comma-separated methods.
bool Allowed(std::string_view methods, std::string_view method);

// A session token's form: 64 lower-case hexadecimal digits.
bool IsTokenText(std::string_view token);

// An item identifier's form: a UUID as the service makes them, 36 characters of lower-case
// hexadecimal digits with '-' at positions 8, 13, 18 and 23. Anything else names no item.
bool IsItemIdText(std::string_view id);

// A tag identifier's form in a query: letters, digits, '-' and '_', at most maxChars.
bool IsTagIdText(std::string_view tagId, std::size_t maxChars);

// A whole non-negative decimal number no larger than largest, or nothing.
std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t largest);

// The entity tags of an If-None-Match header match the item's tag ("*" matches any).
bool EtagMatches(std::string_view header, std::string_view etag);

// The path split into its segments: "/v1/content/ID" gives "v1", "content", "ID".
std::vector<std::string_view> Segments(std::string_view path);

}  // namespace vantorra::server
