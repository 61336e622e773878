#include "online/content_service.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <set>
#include <utility>

#include "engine/log.h"
#include "stream_data.h"

namespace vantorra::online {

ServiceError::ServiceError(std::string code, std::string message, int httpStatus)
    : std::runtime_error("Content service error " + code + ": " + message),
      code_(std::move(code)),
      message_(std::move(message)),
      httpStatus_(httpStatus) {}

void LogServiceError(const ServiceError& error) { engine::Log::Error(error.what()); }

// One range listing under way: what is still wanted, what came so far, the request out now.
struct ContentService::RangeListing {
    ListContentOptions next;  // the request after the current one (offset and limit)
    std::int64_t wanted = 0;  // positions of the list still to ask for, after `current`
    std::int32_t asked = 0;   // the limit of `current`
    protocol::ContentPage page;
    std::set<std::string> listed;  // identifiers in `page`
    engine::Async<protocol::ContentPage> current;
    engine::AsyncSource<protocol::ContentPage> result;

    void Send(ContentService& service) {
        asked = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, kMaxListLimit));
        next.limit = asked;
        wanted -= asked;
        current = service.ListContentItems(next);
    }

    // Takes in every answer that is there and sends the next request; true once the listing ended.
    bool Advance(ContentService& service) {
        while (current.done()) {
            protocol::ContentPage answer;
            try {
                answer = current.Get();
            } catch (...) {
                result.Fail(std::current_exception());
                return true;
            }
            page.total = answer.total;
            const std::size_t received = answer.results.size();
            for (protocol::ContentItem& item : answer.results)
                if (listed.insert(item.id).second) page.results.push_back(std::move(item));
            const std::int64_t nextOffset = std::int64_t{*next.offset} + asked;
            if (received < static_cast<std::size_t>(asked) || wanted <= 0 ||
                nextOffset > std::numeric_limits<std::int32_t>::max()) {
                result.Resolve(std::move(page));
                return true;
            }
            next.offset = static_cast<std::int32_t>(nextOffset);
            Send(service);
        }
        return false;
    }
};

engine::Async<protocol::ContentPage> ContentService::ListContentRange(const ListContentOptions& options) {
    // Limits the service refuses anyway (0, negative) and offsets it refuses go out unchanged.
    if (!options.limit || *options.limit <= kMaxListLimit || options.offset.value_or(0) < 0)
        return ListContentItems(options);
    auto listing = std::make_shared<RangeListing>();
    listing->next = options;
    listing->next.offset = options.offset.value_or(0);
    listing->wanted = *options.limit;
    listing->page.offset = *listing->next.offset;
    listing->page.limit = *options.limit;
    engine::Async<protocol::ContentPage> result = listing->result.GetAsync();
    listing->Send(*this);
    if (!listing->Advance(*this)) rangeListings_.push_back(std::move(listing));
    return result;
}

void ContentService::Poll() {
    PollTransfers();
    // Advancing may send requests; a service that answers at once completes them right here.
    std::vector<std::shared_ptr<RangeListing>> waiting;
    waiting.swap(rangeListings_);
    for (std::shared_ptr<RangeListing>& listing : waiting)
        if (!listing->Advance(*this)) rangeListings_.push_back(std::move(listing));
}

std::string ReadStreamData(std::istream& data) {
    std::string bytes;
    char buffer[64 * 1024];
    while (data.read(buffer, sizeof buffer) || data.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(data.gcount()));
    if (data.bad()) throw std::ios_base::failure("the data stream cannot be read");
    return bytes;
}

}  // namespace vantorra::online
