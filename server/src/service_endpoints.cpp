// The endpoints of the service except the upload (service_upload.cpp).

#include <algorithm>

#include "engine/sha256.h"
#include "request_parsing.h"
#include "server/identifiers.h"
#include "server/text.h"
#include "service.h"

namespace vantorra::server {

namespace {

namespace error_code = protocol::error_code;

// Answers admitted requests for sessions, items, subscriptions and listings. Each endpoint takes
// the player, item id and query from CurrentRequest(), so Admit must have filled it on the same
// thread. Input is checked first, then the store is asked, and then either the answer is written
// into res and nothing is returned, or a Refusal goes back for Serve to send. An item id of the
// wrong form gets the same 404 as an unknown item, without a call to the store.
Refusal NoSuchItem() { return {404, error_code::kNotFound, "no such item"}; }

// One query parameter: absent, or its first value.
std::optional<std::string> Param(std::string_view name) {
    // The pointer leads into the request's own query and is null when the parameter is absent;
    // callers get a copy.
    const std::string* value = FindParameter(CurrentRequest().query, name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

}  // namespace

// Has two outcomes: a kept token gives back its player, and no token creates a new one. An empty
// body counts as {}.
std::optional<Refusal> Service::SignIn(httplib::Response& res) {
    std::string body;
    if (std::optional<Refusal> refusal = ReadSmallBody(body)) return refusal;
    std::optional<std::string> keptToken;
    if (!body.empty()) {
        try {
            keptToken = protocol::ReadSignInRequest(body);
        } catch (const protocol::ProtocolError& error) {
            return Refusal{400, error_code::kBadRequest,
                           std::string("the sign-in body must be {} or {\"token\": ...}: ") + error.what()};
        }
    }
    if (keptToken) {
        // The device kept its token: the same player again, with the same token, while the
        // session lasts.
        std::optional<std::string> playerId;
        // A token of the wrong form skips the lookup and ends in the same 401 as one whose session
        // is gone.
        if (IsTokenText(*keptToken)) playerId = FindPlayer(*keptToken);
        // A new player is not created silently here, since the device would lose its old identity
        // without noticing; it has to ask again with {}.
        if (!playerId) {
            res.set_header("WWW-Authenticate", "Bearer");
            return Refusal{401, error_code::kUnauthorized,
                           "the kept token is not valid; sign in with {} for a new player"};
        }
        // A sign-in passes admission without a player, so the id is set here for the access log.
        CurrentRequest().playerId = *playerId;
        SendJson(res, 200, protocol::WriteSignIn({*playerId, *keptToken}));
        return std::nullopt;
    }
    const std::string playerId = NewUuid();
    const std::string token = NewSessionToken();
    // The allowance covers a window of 3600 seconds, to match the limit per hour. It is counted by
    // clientKey, and CreatePlayer receives it along with the new player, so the store decides on
    // both in one call.
    const SignInAllowance allowance{CurrentRequest().clientKey, config_.signInsPerAddressPerHour, 3600};
    // The store receives only the token's hash. The token itself goes out in the answer below and
    // cannot be recovered from the store later.
    const SignInOutcome outcome = store_->CreatePlayer(
        playerId, engine::Sha256Hex(token), FormatRfc3339(clocks_.wall()), NowSeconds(), allowance);
    if (!outcome.created) {
        // At least one second is named, as a Retry-After of 0 would invite the client back at
        // once.
        const std::string wait = std::to_string(std::max<std::int64_t>(1, outcome.retryAfterSeconds));
        res.set_header(std::string(protocol::kRetryAfterHeader), wait);
        return Refusal{429, error_code::kRateLimited,
                       "too many new players from this address; retry after " + wait + " s"};
    }
    CurrentRequest().playerId = playerId;
    SendJson(res, 200, protocol::WriteSignIn({playerId, token}));
    return std::nullopt;
}

// The store comes first. If the cache were cleared before the row was gone, a concurrent request
// could find the session in the store and put it back into the cache.
std::optional<Refusal> Service::EndSession(httplib::Response& res) {
    const std::string& tokenHash = CurrentRequest().tokenHash;
    store_->DeleteSession(tokenHash);
    sessions_.Forget(tokenHash);
    res.status = 204;
    return std::nullopt;
}

// Both results get their defaults before anything is parsed, so an absent parameter keeps its
// default. On a refusal they may be partly filled, and callers return without using them.
std::optional<Refusal> Service::ParsePaging(std::int64_t defaultLimit, std::int64_t& offset,
                                            std::int64_t& limit) const {
    offset = 0;
    limit = defaultLimit;
    const std::int64_t maxLimit = config_.limits.maxListLimit;
    if (std::optional<std::string> text = Param(protocol::query::kOffset)) {
        std::optional<std::int64_t> value = ParseCount(*text, INT32_MAX);
        if (!value)
            return Refusal{400, error_code::kBadRequest,
                           "offset must be a whole number from 0 to 2147483647"};
        offset = *value;
    }
    if (std::optional<std::string> text = Param(protocol::query::kLimit)) {
        std::optional<std::int64_t> value = ParseCount(*text, maxLimit);
        // ParseCount lets 0 through, hence the second test. With a maximum of 100, "1" and "100"
        // pass while "0" and "101" are refused.
        if (!value || *value < 1) {
            return Refusal{400, error_code::kBadRequest,
                           "limit must be a whole number from 1 to " + std::to_string(maxLimit)};
        }
        limit = *value;
    }
    return std::nullopt;
}

// Every part of the query is checked before the store is asked, so a bad parameter costs no
// database work.
std::optional<Refusal> Service::List(httplib::Response& res) {
    ListingQuery query;
    query.viewerId = CurrentRequest().playerId;
    if (std::optional<Refusal> refusal =
            ParsePaging(config_.limits.defaultListLimit, query.offset, query.limit)) {
        return refusal;
    }
    if (std::optional<std::string> tags = Param(protocol::query::kTags)) {
        query.tagIds = protocol::SplitTagIds(*tags);
        // Counted before duplicates are removed, so a repeated tag uses up the allowance as well.
        if (query.tagIds.size() > config_.limits.maxTagIds) {
            return Refusal{400, error_code::kBadRequest,
                           "at most " + std::to_string(config_.limits.maxTagIds) + " tags"};
        }
        for (const std::string& tagId : query.tagIds) {
            if (!IsTagIdText(tagId, config_.limits.maxTagIdChars))
                return Refusal{400, error_code::kBadRequest, "tags must be comma-separated tag identifiers"};
        }
        // Sorting comes first because unique drops only neighbours that are equal: "b,a,b" becomes
        // a, b, b and then a, b. The store gets each tag once, in a fixed order.
        std::sort(query.tagIds.begin(), query.tagIds.end());
        query.tagIds.erase(std::unique(query.tagIds.begin(), query.tagIds.end()), query.tagIds.end());
    }
    if (std::optional<std::string> search = Param(protocol::query::kSearch)) {
        // TextProblem returns an empty string for good text, otherwise a phrase that completes the
        // sentence after "search ".
        if (std::string problem = TextProblem(*search, config_.limits.maxSearchChars); !problem.empty()) {
            return Refusal{400, error_code::kBadRequest, "search " + problem};
        }
        query.searchWords = SearchWords(*search);
    }
    SendJson(res, 200, protocol::WritePage(store_->ListItems(query)));
    return std::nullopt;
}

// The statistics parameter is checked before the id, so a bad value gives 400 even when the item
// does not exist. Only the exact words "true" and "false" are taken.
std::optional<Refusal> Service::GetItem(httplib::Response& res) {
    const RequestState& request = CurrentRequest();
    bool withStatistics = false;
    if (std::optional<std::string> statistics = Param(protocol::query::kStatistics)) {
        if (*statistics != "true" && *statistics != "false")
            return Refusal{400, error_code::kBadRequest, "statistics must be true or false"};
        withStatistics = *statistics == "true";
    }
    if (!IsItemIdText(request.itemId)) return NoSuchItem();
    std::optional<protocol::ContentItem> item =
        store_->GetItem(request.itemId, request.playerId, withStatistics);
    if (!item) return NoSuchItem();
    SendJson(res, 200, protocol::WriteItem(*item));
    return std::nullopt;
}

std::optional<Refusal> Service::GetData(const httplib::Request& req, httplib::Response& res) {
    const RequestState& request = CurrentRequest();
    if (!IsItemIdText(request.itemId)) return NoSuchItem();
    const std::string ifNoneMatch = req.get_header_value("If-None-Match");
    // The store calls back with the item's tag and reports the result as notModified. Without an
    // If-None-Match header the callback says no, and the data is sent in full.
    std::optional<ItemData> data = store_->GetItemData(
        request.itemId, request.playerId,
        [&](std::string_view etag) { return !ifNoneMatch.empty() && EtagMatches(ifNoneMatch, etag); });
    if (!data) return NoSuchItem();
    // Set ahead of the 304 branch so that both answers carry them. The tag is kept bare and quoted
    // here, as HTTP requires: abc is sent as "abc". With no-cache a client may keep the data but
    // must ask again before using it, which is what leads to the 304.
    res.set_header("ETag", "\"" + data->etag + "\"");
    res.set_header("Cache-Control", "private, no-cache");
    if (data->notModified) {
        res.status = 304;
        return std::nullopt;
    }
    res.status = 200;
    res.body = std::move(data->bytes);
    res.set_header("Content-Type", "application/octet-stream");
    return std::nullopt;
}

std::optional<Refusal> Service::DeleteItem(httplib::Response& res) {
    const RequestState& request = CurrentRequest();
    if (!IsItemIdText(request.itemId)) return NoSuchItem();
    // The store decides by item and player together whether the deletion is allowed. NotFound
    // leaves the switch and shares the 404 below.
    switch (store_->DeleteItem(request.itemId, request.playerId)) {
        case DeleteOutcome::Deleted:
            res.status = 204;
            return std::nullopt;
        case DeleteOutcome::Forbidden:
            return Refusal{403, error_code::kForbidden, "only the item's creator may delete it"};
        case DeleteOutcome::NotFound:
            break;
    }
    return NoSuchItem();
}

// Serves PUT and DELETE alike. When the store reports false for either, the answer is 404; success
// has no body.
std::optional<Refusal> Service::ChangeSubscription(httplib::Response& res, bool subscribe) {
    const RequestState& request = CurrentRequest();
    if (!IsItemIdText(request.itemId)) return NoSuchItem();
    const bool found =
        subscribe ? store_->Subscribe(request.itemId, request.playerId, FormatRfc3339(clocks_.wall()))
                  : store_->Unsubscribe(request.itemId, request.playerId);
    if (!found) return NoSuchItem();
    res.status = 204;
    return std::nullopt;
}

std::optional<Refusal> Service::ListSubscriptions(httplib::Response& res) {
    std::int64_t offset = 0;
    std::int64_t limit = 0;
    // The default here is the largest page allowed, unlike in List, so a client that names no
    // limit gets as many entries as one request can give.
    if (std::optional<Refusal> refusal = ParsePaging(config_.limits.maxListLimit, offset, limit))
        return refusal;
    SendJson(
        res, 200,
        protocol::WriteSubscriptions(store_->ListSubscriptions(CurrentRequest().playerId, offset, limit)));
    return std::nullopt;
}

}  // namespace vantorra::server
