/*
 * Builds the options of a paged level search, narrowed to the info tag and, when given, a text
 * filter.
 */
#include "online/search_listing.h"

#include <algorithm>
#include <limits>
#include <string>

namespace vantorra::online {

namespace {

// Caps at 2147483647, since a plain cast of a larger product could come out negative.
std::int32_t Held(std::int64_t value) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

ListContentOptions SearchPageListing(std::int32_t pageIndex, std::int32_t contentPerPage,
                                     const ContentTagIds& tags, std::string_view filter) {
    ListContentOptions options;
    // Widened before multiplying so that Held sees the true product; page 3 with 20 per page
    // starts at 60.
    options.offset = Held(std::int64_t{pageIndex} * contentPerPage);
    options.limit = Held(std::int64_t{contentPerPage} * (std::int64_t{pageIndex} + 1));
    options.tagIds = std::vector<std::string>{tags.levelInfo};
    // Blank text leaves search unset; other text goes in untrimmed.
    if (!IsBlank(filter)) options.search = std::string(filter);
    return options;
}

}  // namespace vantorra::online
