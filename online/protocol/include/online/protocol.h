#pragma once
// The wire protocol of the hosted content service, shared by the service (server/) and the
// game's content client (online/). Every request and response body is UTF-8 JSON except the
// upload (multipart/form-data) and the data download (raw bytes). server/API.md documents the
// endpoints; this header fixes the shapes, names, defaults and limits both sides rely on.
//
// The Read* functions accept exactly the shapes the Write* functions produce (members may come
// in any order, unknown members are ignored) and throw ProtocolError on anything else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantorra::protocol {

// Tags. The service creates these two tags from its configuration; the game's configuration
// holds the same identifiers. Level items carry the level tag, info items the level-info tag.
inline constexpr std::string_view kLevelTagName = "level";
inline constexpr std::string_view kLevelInfoTagName = "level-info";
inline constexpr std::string_view kDefaultLevelTagId = "716fff19-7c91-4aef-af20-4509807a5e4f";
inline constexpr std::string_view kDefaultLevelInfoTagId = "d0b7f41b-8a46-438a-bc9c-c2a7358780e2";

// Limits the service enforces. Every value is configurable on the service; these are the
// defaults. Text lengths count Unicode code points, data sizes count bytes.
struct Limits {
    std::size_t maxDataBytes = 16u * 1024u * 1024u;
    std::size_t maxNameChars = 128;
    std::size_t maxDescriptionChars = 2000;
    std::size_t maxCustomIdChars = 128;
    std::size_t maxSearchChars = 256;
    std::size_t maxTagIds = 16;  // per upload and per listing filter
    std::size_t maxTagIdChars = 64;
    std::int32_t defaultListLimit = 20;
    std::int32_t maxListLimit = 100;
};

// Paths, query parameters, headers and multipart field names.
inline constexpr std::string_view kSignInPath = "/v1/auth/anonymous";
inline constexpr std::string_view kSessionPath = "/v1/auth/session";  // DELETE ends the caller's session
inline constexpr std::string_view kContentPath = "/v1/content";  // + "/" + id [+ "/data" | "/subscription"]
inline constexpr std::string_view kSubscriptionsPath = "/v1/subscriptions";
inline constexpr std::string_view kTagsPath = "/v1/tags";
inline constexpr std::string_view kHealthPath = "/healthz";
inline constexpr std::string_view kAuthorizationHeader = "Authorization";  // "Bearer " + token
inline constexpr std::string_view kBearerPrefix = "Bearer ";
inline constexpr std::string_view kRetryAfterHeader = "Retry-After";

namespace query {
inline constexpr std::string_view kOffset = "offset";
inline constexpr std::string_view kLimit = "limit";
inline constexpr std::string_view kTags = "tags";  // comma-separated tag identifiers
inline constexpr std::string_view kSearch = "search";
inline constexpr std::string_view kStatistics = "statistics";  // "true" or "false"
}  // namespace query

namespace upload {
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kDescription = "description";
inline constexpr std::string_view kCustomId = "customId";
inline constexpr std::string_view kIsPublic = "isPublic";  // "true" or "false"
inline constexpr std::string_view kTagIds = "tagIds";      // comma-separated tag identifiers
inline constexpr std::string_view kData = "data";          // the file part
}  // namespace upload

// Error codes of the error body, one per kind of refusal.
namespace error_code {
inline constexpr std::string_view kBadRequest = "bad_request";                    // 400
inline constexpr std::string_view kUnauthorized = "unauthorized";                 // 401
inline constexpr std::string_view kForbidden = "forbidden";                       // 403
inline constexpr std::string_view kNotFound = "not_found";                        // 404
inline constexpr std::string_view kMethodNotAllowed = "method_not_allowed";       // 405
inline constexpr std::string_view kRequestTimeout = "request_timeout";            // 408
inline constexpr std::string_view kConflict = "conflict";                         // 409
inline constexpr std::string_view kPayloadTooLarge = "payload_too_large";         // 413
inline constexpr std::string_view kInvalidContent = "invalid_content";            // 422
inline constexpr std::string_view kRateLimited = "rate_limited";                  // 429
inline constexpr std::string_view kInternal = "internal";                         // 500
inline constexpr std::string_view kUnavailable = "unavailable";                   // 503
inline constexpr std::string_view kInsufficientStorage = "insufficient_storage";  // 507
}  // namespace error_code

struct SubscriptionCount {
    std::int64_t allTime = 0;  // players who ever subscribed to the item
};

struct ContentStatistics {
    std::optional<SubscriptionCount> subscriptionCount;
};

// One content item as the service reports it to a caller.
struct ContentItem {
    std::string id;
    std::string name;
    std::string description;
    std::string customId;
    std::string creatorAccountId;  // the creator's player identifier
    std::string createdAt;         // RFC 3339, UTC, e.g. "2024-05-01T12:34:56.789Z"
    bool isPublic = false;
    std::vector<std::string> tagIds;
    bool isSubscribed = false;                    // whether the caller is subscribed
    std::optional<ContentStatistics> statistics;  // only when asked for
};

struct ContentPage {
    std::vector<ContentItem> results;
    std::int64_t offset = 0;
    std::int64_t limit = 0;
    std::int64_t total = 0;  // matching items in all pages
};

struct Subscription {
    ContentItem content;
};

struct Tag {
    std::string id;
    std::string name;
};

struct SignInResult {
    std::string playerId;
    std::string token;
};

struct ErrorBody {
    std::string code;
    std::string message;
};

class ProtocolError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
};

std::string WriteItem(const ContentItem& item);
ContentItem ReadItem(std::string_view json);

std::string WritePage(const ContentPage& page);
ContentPage ReadPage(std::string_view json);

std::string WriteSubscriptions(const std::vector<Subscription>& subscriptions);
std::vector<Subscription> ReadSubscriptions(std::string_view json);

std::string WriteTags(const std::vector<Tag>& tags);
std::vector<Tag> ReadTags(std::string_view json);

// Sign-in request body: {} or {"token": KEPT_TOKEN}.
std::string WriteSignInRequest(const std::optional<std::string>& keptToken);
std::optional<std::string> ReadSignInRequest(std::string_view json);

std::string WriteSignIn(const SignInResult& result);
SignInResult ReadSignIn(std::string_view json);

// {"error": {"code": ..., "message": ...}}
std::string WriteError(const ErrorBody& error);
ErrorBody ReadError(std::string_view json);

// Tag identifier lists travel comma-separated in query strings and uploads. Split drops empty
// entries and surrounding spaces ("a, b,," gives a and b); it serves any comma-separated list
// (the service also reads Allow-style method lists and If-None-Match with it).
std::vector<std::string> SplitTagIds(std::string_view commaSeparated);
std::string JoinTagIds(const std::vector<std::string>& tagIds);

}  // namespace vantorra::protocol
