#pragma once
// Text checks for everything the service stores or matches.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantorra::server {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Code points of well-formed UTF-8 text.
std::size_t CountCodePoints(std::string_view text);

// Why a text field cannot be stored ("" when it can): not UTF-8, holds U+0000 (which PostgreSQL
// text cannot hold), or has more than maxChars code points.
std::string TextProblem(std::string_view text, std::size_t maxChars);

// The words of a search text: runs of ASCII letters and digits and of non-ASCII characters,
// lower-cased (ASCII only). Everything else separates words, so no character of the text ever
// reaches a query language as syntax.
std::vector<std::string> SearchWords(std::string_view text);

}  // namespace vantorra::server
