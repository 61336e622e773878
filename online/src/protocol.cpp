/*
 * Converts the content service's messages between C++ structs and JSON text. A Write function
 * builds a Json value and passes it to Dump; its Read partner runs Parse, then pulls members out
 * through the typed getters, which check presence and type before converting. Syntax errors,
 * missing members and wrong types surface as ProtocolError, while unknown members are ignored. The
 * tag list helpers at the end work on comma-separated text instead of JSON. No state is shared
 * between calls.
 */
#include "online/protocol.h"

#include <nlohmann/json.hpp>

namespace vantorra::protocol {

namespace {

using Json = nlohmann::json;

// The whole text must be one JSON document: empty input or trailing characters fail too. The
// library's exception is rethrown as ProtocolError so that callers need not know which JSON
// library is used.
Json Parse(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& error) {
    throw ProtocolError(std::string("malformed JSON: ") + error.what());
  }
}

// Returns a reference into `object`, not a copy, so the parsed document must outlive the result;
// the Read functions keep it in a local for that reason. A member sent as null counts as present
// here and then fails the type check of the getter.
const Json& Member(const Json& object, const char* key) {
  if (!object.is_object()) throw ProtocolError(std::string("expected an object holding \"") + key + "\"");
  const auto found = object.find(key);
  if (found == object.end()) throw ProtocolError(std::string("missing member \"") + key + "\"");
  return *found;
}

std::string String(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  if (!value.is_string()) throw ProtocolError(std::string("member \"") + key + "\" is not a string");
  return value.get<std::string>();
}

bool Bool(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  if (!value.is_boolean()) throw ProtocolError(std::string("member \"") + key + "\" is not a boolean");
  return value.get<bool>();
}

// A number written with a fraction or exponent, such as 3.0, is stored as floating point and is
// refused, even when its value is whole.
std::int64_t Integer(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  if (!value.is_number_integer()) throw ProtocolError(std::string("member \"") + key + "\" is not an integer");
  return value.get<std::int64_t>();
}

const Json& Array(const Json& object, const char* key) {
  const Json& value = Member(object, key);
  if (!value.is_array()) throw ProtocolError(std::string("member \"") + key + "\" is not an array");
  return value;
}

// Present and not null: optional members may be left out or sent as null.
const Json* Optional(const Json& object, const char* key) {
  // On a value that is not an object, find gives end(), so the result is nullptr just as for a
  // missing member. Callers check is_object first to tell the two apart.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

Json ItemToJson(const ContentItem& item) {
  Json json = {
      {"id", item.id},
      {"name", item.name},
      {"description", item.description},
      {"customId", item.customId},
      {"creatorAccountId", item.creatorAccountId},
      {"createdAt", item.createdAt},
      {"isPublic", item.isPublic},
      {"tagIds", item.tagIds},
      {"isSubscribed", item.isSubscribed},
  };
  // Both levels of optional survive a round trip: no statistics writes no member, while statistics
  // without a count writes an empty object, which ItemFromJson reads back as statistics with no
  // count.
  if (item.statistics) {
    Json statistics = Json::object();
    if (item.statistics->subscriptionCount) {
      statistics["subscriptionCount"] = {{"allTime", item.statistics->subscriptionCount->allTime}};
    }
    json["statistics"] = std::move(statistics);
  }
  return json;
}

// Members outside statistics are required, and the first bad one throws, so a caller never
// receives a partly filled item.
ContentItem ItemFromJson(const Json& json) {
  if (!json.is_object()) throw ProtocolError("a content item is not an object");
  ContentItem item;
  item.id = String(json, "id");
  item.name = String(json, "name");
  item.description = String(json, "description");
  item.customId = String(json, "customId");
  item.creatorAccountId = String(json, "creatorAccountId");
  item.createdAt = String(json, "createdAt");
  item.isPublic = Bool(json, "isPublic");
  for (const Json& tag : Array(json, "tagIds")) {
    if (!tag.is_string()) throw ProtocolError("a tag identifier is not a string");
    item.tagIds.push_back(tag.get<std::string>());
  }
  item.isSubscribed = Bool(json, "isSubscribed");
  if (const Json* statistics = Optional(json, "statistics")) {
    // Without this check an array or a number here would pass for statistics that merely lack a
    // count.
    if (!statistics->is_object()) throw ProtocolError("member \"statistics\" is not an object");
    ContentStatistics parsed;
    if (const Json* count = Optional(*statistics, "subscriptionCount")) {
      if (!count->is_object()) throw ProtocolError("member \"subscriptionCount\" is not an object");
      parsed.subscriptionCount = SubscriptionCount{Integer(*count, "allTime")};
    }
    item.statistics = parsed;
  }
  return item;
}

Json ErrorToJson(const ErrorBody& error) {
  return {{"error", {{"code", error.code}, {"message", error.message}}}};
}

std::string Dump(const Json& json) {
  // Replace, not throw, on invalid UTF-8: the service validates every text it stores, so this
  // only guards against a caller passing raw bytes through.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string WriteItem(const ContentItem& item) { return Dump(ItemToJson(item)); }

ContentItem ReadItem(std::string_view json) { return ItemFromJson(Parse(json)); }

std::string WritePage(const ContentPage& page) {
  // Started as an explicit array so that an empty page is written as [] and not as null, which
  // Array would refuse on reading.
  Json results = Json::array();
  for (const ContentItem& item : page.results) results.push_back(ItemToJson(item));
  return Dump({{"results", std::move(results)},
               {"offset", page.offset},
               {"limit", page.limit},
               {"total", page.total}});
}

ContentPage ReadPage(std::string_view json) {
  const Json parsed = Parse(json);
  ContentPage page;
  for (const Json& item : Array(parsed, "results")) page.results.push_back(ItemFromJson(item));
  page.offset = Integer(parsed, "offset");
  page.limit = Integer(parsed, "limit");
  page.total = Integer(parsed, "total");
  return page;
}

std::string WriteSubscriptions(const std::vector<Subscription>& subscriptions) {
  Json results = Json::array();
  for (const Subscription& subscription : subscriptions) {
    // The outer braces make an object with the single member "content"; ReadSubscriptions expects
    // that wrapper around each item.
    results.push_back({{"content", ItemToJson(subscription.content)}});
  }
  return Dump({{"results", std::move(results)}});
}

std::vector<Subscription> ReadSubscriptions(std::string_view json) {
  const Json parsed = Parse(json);
  std::vector<Subscription> subscriptions;
  for (const Json& entry : Array(parsed, "results")) {
    subscriptions.push_back(Subscription{ItemFromJson(Member(entry, "content"))});
  }
  return subscriptions;
}

std::string WriteTags(const std::vector<Tag>& tags) {
  Json results = Json::array();
  for (const Tag& tag : tags) results.push_back({{"id", tag.id}, {"name", tag.name}});
  return Dump({{"results", std::move(results)}});
}

std::vector<Tag> ReadTags(std::string_view json) {
  const Json parsed = Parse(json);
  std::vector<Tag> tags;
  for (const Json& entry : Array(parsed, "results")) {
    tags.push_back(Tag{String(entry, "id"), String(entry, "name")});
  }
  return tags;
}

std::string WriteSignInRequest(const std::optional<std::string>& keptToken) {
  // No token is written as an empty object, which ReadSignInRequest turns back into nullopt.
  if (!keptToken) return "{}";
  return Dump({{"token", *keptToken}});
}

std::optional<std::string> ReadSignInRequest(std::string_view json) {
  const Json parsed = Parse(json);
  // Optional would report no token for an array or a string, so the wrong shape has to be refused
  // before asking.
  if (!parsed.is_object()) throw ProtocolError("the sign-in request is not an object");
  if (Optional(parsed, "token") == nullptr) return std::nullopt;
  // Reached only when a token is present and not null; one of another type throws and is not
  // treated as absent.
  return String(parsed, "token");
}

std::string WriteSignIn(const SignInResult& result) {
  return Dump({{"playerId", result.playerId}, {"token", result.token}});
}

SignInResult ReadSignIn(std::string_view json) {
  const Json parsed = Parse(json);
  return SignInResult{String(parsed, "playerId"), String(parsed, "token")};
}

std::string WriteError(const ErrorBody& error) { return Dump(ErrorToJson(error)); }

ErrorBody ReadError(std::string_view json) {
  const Json parsed = Parse(json);
  const Json& error = Member(parsed, "error");
  return ErrorBody{String(error, "code"), String(error, "message")};
}

// Spaces around an entry are trimmed and empty entries dropped: " a, ,b " gives "a" and "b". Tabs
// and other whitespace are kept. Order and duplicates are preserved.
std::vector<std::string> SplitTagIds(std::string_view commaSeparated) {
  std::vector<std::string> tagIds;
  while (!commaSeparated.empty()) {
    const std::size_t comma = commaSeparated.find(',');
    // With no comma left, find gives npos and substr takes the rest of the text.
    std::string_view entry = commaSeparated.substr(0, comma);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (!entry.empty()) tagIds.emplace_back(entry);
    // This must come before the removal below: npos + 1 wraps to 0, nothing would be removed and
    // the loop would never end.
    if (comma == std::string_view::npos) break;
    commaSeparated.remove_prefix(comma + 1);
  }
  return tagIds;
}

// The inverse of SplitTagIds for identifiers that are not empty, hold no comma and have no spaces
// at their ends; {"a", "b"} gives "a,b", and an empty list gives empty text.
std::string JoinTagIds(const std::vector<std::string>& tagIds) {
  std::string joined;
  for (const std::string& tagId : tagIds) {
    if (!joined.empty()) joined += ',';
    joined += tagId;
  }
  return joined;
}

}  // namespace vantorra::protocol
