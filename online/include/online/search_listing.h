#pragma once
// The listing arguments of one page of the online search: pages of `contentPerPage` entries
// (15), numbered from 0. Page p is listed from offset p x contentPerPage with the limit
// contentPerPage x (p + 1), so the limit grows with the page (15, 30, 45, ...); from page 6 on
// it passes the service's maximum of 100, and ContentService::ListContentRange lists it in
// several requests within that maximum.
//
//   const ListContentOptions options = SearchPageListing(pageIndex, 15, service.tagIds(), filter);
//   const protocol::ContentPage page = co_await service.ListContentRange(options);

#include <cstdint>
#include <string_view>

#include "online/content_service.h"

namespace vantorra::online {

// Info items only (the level-info tag alone); with a filter that holds more than white space,
// its text as the search. Offsets and limits beyond the 32-bit range are held at its maximum.
ListContentOptions SearchPageListing(std::int32_t pageIndex, std::int32_t contentPerPage,
                                     const ContentTagIds& tags, std::string_view filter);

// True when `text` is empty or only white space (no search).
bool IsBlank(std::string_view text);

}  // namespace vantorra::online
