/*
 * Takes a request target apart into decoded key and value pairs: QueryOf cuts out the query,
 * ParseQueryString splits and decodes it, and FindParameter looks up a key.
 */
#include "server/query_string.h"

namespace vantorra::server {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Malformed escapes such as %4 or %zz stay as they are. %2F gives 2 * 16 + 15 = 47, a slash.
std::string Decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

}  // namespace

std::string_view QueryOf(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) return {};
    std::string_view query = target.substr(question + 1);
    return query.substr(0, query.find('#'));
}

// Splitting comes before decoding, so an encoded & or = stays inside its key or value. Empty
// pieces are skipped, and both a and a= give an empty value.
QueryParameters ParseQueryString(std::string_view query) {
    QueryParameters parameters;
    while (!query.empty()) {
        const std::size_t ampersand = query.find('&');
        const std::string_view piece = query.substr(0, ampersand);
        query.remove_prefix(ampersand == std::string_view::npos ? query.size() : ampersand + 1);
        if (piece.empty()) continue;
        const std::size_t equals = piece.find('=');
        parameters.emplace_back(Decode(piece.substr(0, equals)), equals == std::string_view::npos
                                                                     ? std::string()
                                                                     : Decode(piece.substr(equals + 1)));
    }
    return parameters;
}

// The first of repeated keys wins. Null means absent; otherwise the pointer leads into parameters
// and is valid only while that container is unchanged.
const std::string* FindParameter(const QueryParameters& parameters, std::string_view name) {
    for (const auto& [key, value] : parameters)
        if (key == name) return &value;
    return nullptr;
}

}  // namespace vantorra::server
