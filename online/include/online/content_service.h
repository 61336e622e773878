#pragma once
// The hosted content service as the game's online components see it: every operation is
// asynchronous and returns an engine::Async<T> that a routine awaits on the main thread.
//
//   const protocol::ContentPage page = co_await service.ListContentItems(options);
//
// Every failure of the service (a refusal, a network failure, a timeout, an answer that cannot be
// read) completes the Async with one error kind, ServiceError. Other errors (a data stream that
// cannot be read) are thrown by the call itself.
//
// Calls that need a signed-in player may be made while the sign-in is still under way, or
// before it was started: they are sent once the device's player is signed in (a call made before
// any sign-in starts it), and fail with the sign-in's error when it fails.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"
#include "online/protocol.h"

namespace vantorra::online {

// The one error kind of the content service. `code` is one of protocol::error_code (a refusal
// of the service) or client_error (raised on this side); `message` is for people. Neither ever
// holds the session token. httpStatus is 0 when no answer arrived.
class ServiceError : public std::runtime_error {
   public:
    ServiceError(std::string code, std::string message, int httpStatus = 0);

    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    int httpStatus() const { return httpStatus_; }

   private:
    std::string code_;
    std::string message_;
    int httpStatus_ = 0;
};

// Codes of failures that the client itself reports.
namespace client_error {
inline constexpr std::string_view kBadConfiguration = "bad_configuration";  // unusable service address
inline constexpr std::string_view kNetwork = "network";                     // no connection, connection lost
inline constexpr std::string_view kTimeout = "timeout";                     // no whole answer in time
inline constexpr std::string_view kBadResponse = "bad_response";            // an answer that cannot be read
}  // namespace client_error

// Writes a caught service error to the framework's log (what every online routine does with it).
void LogServiceError(const ServiceError& error);

// The two tag identifiers of the game's configuration (GUID texts of 36 characters).
struct ContentTagIds {
    std::string level = std::string(protocol::kDefaultLevelTagId);          // marks level items
    std::string levelInfo = std::string(protocol::kDefaultLevelInfoTagId);  // marks info items

    bool operator==(const ContentTagIds&) const = default;
};

// The most items the service lists in one answer (its maximum limit).
inline constexpr std::int32_t kMaxListLimit = protocol::Limits{}.maxListLimit;

// Arguments of a listing; each is sent only when set. No argument at all lists with the service's
// defaults (newest first, 20 items).
struct ListContentOptions {
    std::optional<std::int32_t> offset;
    std::optional<std::int32_t> limit;
    std::optional<std::vector<std::string>> tagIds;  // only items carrying all of them
    std::optional<std::string> search;               // only items matching every word of it
};

// The fields of an item to create; its data comes as a stream.
struct NewContentItem {
    std::string name;
    std::string description;
    std::string customId;
    bool isPublic = false;
    std::vector<std::string> tagIds;
};

class ContentService {
   public:
    virtual ~ContentService() = default;

    // Prepares the client (checks its configuration). Completes before the sign-in is sent; a
    // sign-in started without it initialises first.
    virtual engine::Async<void> InitializeServices() = 0;

    // Signs in the device's anonymous player: the same player as last time when the service still
    // knows the kept session, a new one otherwise. Completes with the player's identifier, which
    // PlayerId() reads from then on. A sign-in while one is under way joins it; a sign-in when
    // already signed in completes at once.
    virtual engine::Async<std::string> SignInAnonymously() = 0;
    // The signed-in player's identifier; "" before the sign-in has completed.
    virtual std::string PlayerId() const = 0;

    // One listing request: a limit above kMaxListLimit is refused by the service (bad_request).
    virtual engine::Async<protocol::ContentPage> ListContentItems(const ListContentOptions& options) = 0;
    engine::Async<protocol::ContentPage> ListContentItems() { return ListContentItems(ListContentOptions{}); }

    // Lists `options.limit` items from `options.offset` however large the limit: as consecutive
    // requests of at most kMaxListLimit items, each sent once the one before has answered (from
    // Poll), ending early at the end of the list. The page holds the asked offset and limit and
    // the total of the last answer; an item that two requests both list (the list changed in
    // between) appears once. The first failing request fails the listing. Options without a
    // limit, or with one a single request can ask for, are one ListContentItems.
    engine::Async<protocol::ContentPage> ListContentRange(const ListContentOptions& options);

    // One item; with includeStatistics its statistics (subscription count) are filled in.
    virtual engine::Async<protocol::ContentItem> GetContentItem(const std::string& contentId,
                                                                bool includeStatistics) = 0;

    // Creates an item whose data is the rest of `data`. The stream is read to its end before the
    // call returns (so it may be closed as soon as the caller likes); a stream that fails to read
    // throws std::ios_base::failure and nothing is sent. Completes with the created item.
    virtual engine::Async<protocol::ContentItem> CreateContentItem(const NewContentItem& item,
                                                                   std::istream& data) = 0;

    // The item's data, the bytes as uploaded (no thumbnail is fetched).
    virtual engine::Async<std::string> DownloadContentData(const protocol::ContentItem& item) = 0;

    // Only the item's creator may delete it.
    virtual engine::Async<void> DeleteContentItem(const std::string& contentId) = 0;

    virtual engine::Async<void> CreateSubscription(const std::string& contentId) = 0;
    virtual engine::Async<void> DeleteSubscription(const std::string& contentId) = 0;
    // The player's subscriptions, newest item first (up to 100).
    virtual engine::Async<std::vector<protocol::Subscription>> ListSubscriptions() = 0;

    virtual engine::Async<std::vector<protocol::Tag>> ListTags() = 0;

    // The configured tag identifiers of level items and info items.
    virtual const ContentTagIds& tagIds() const = 0;

    // Moves pending work on (network transfers, delivery of results, the next request of a
    // range listing). Called by ContentServiceSystem at the beginning and the end of every frame;
    // never blocks.
    void Poll();

   protected:
    // The implementation's part of Poll: transfers and the delivery of results.
    virtual void PollTransfers() {}

   private:
    struct RangeListing;
    // The range listings whose next request waits for an answer.
    std::vector<std::shared_ptr<RangeListing>> rangeListings_;
};

}  // namespace vantorra::online
