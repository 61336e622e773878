#pragma once
// Query strings of request targets, read as the URL standard reads
// application/x-www-form-urlencoded text.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorra::server {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// The query of a request target: what follows its first '?', up to a '#'; "" when it has none.
std::string_view QueryOf(std::string_view target);

// Name and value pairs in order. The text splits on '&' (empty pieces are dropped), each piece
// on its first '=' only (a piece without one is a name with an empty value); then '+' reads as a
// space and every "%XX" escape as its byte, a '%' not followed by two hexadecimal digits staying
// as it is. The bytes need not be UTF-8: callers check the values they use.
QueryParameters ParseQueryString(std::string_view query);

// The value of the first parameter with that name.
const std::string* FindParameter(const QueryParameters& parameters, std::string_view name);

}  // namespace vantorra::server
