/*
 * Converts the protocol's records to and from JSON text. Writing goes through one Writer that
 * appends to a single string, so the order of calls is the order of the output, and each Begin
 * needs its matching End before Take. Reading parses the whole text into a JSON tree, then copies
 * the fields out through small typed accessors. Malformed text, a missing required member or a
 * wrong type throws ProtocolError, so a caller gets a complete record or an exception.
 */
#include "online/protocol.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace vantorra::protocol {

namespace {

using Json = nlohmann::json;

// Translates the library's exceptions so that callers only have to handle ProtocolError. The
// parser takes exactly one JSON value: an empty text, or characters after the value as in "{} x",
// are refused here too.
Json Parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        throw ProtocolError(std::string("malformed JSON: ") + error.what());
    }
}

// The result is a reference into `object`, so the tree must outlive it; the list readers below
// therefore keep the parsed value in a local. A member present with the value null is found here
// and then fails the caller's type check.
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

std::int64_t Integer(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    // True for signed and unsigned whole numbers but not for floating-point ones, so 20 passes
    // while 20.0 is refused.
    if (!value.is_number_integer())
        throw ProtocolError(std::string("member \"") + key + "\" is not an integer");
    return value.get<std::int64_t>();
}

const Json& Array(const Json& object, const char* key) {
    const Json& value = Member(object, key);
    if (!value.is_array()) throw ProtocolError(std::string("member \"") + key + "\" is not an array");
    return value;
}

// Present and not null: optional members may be left out or sent as null.
const Json* Optional(const Json& object, const char* key) {
    // On a value that is not an object, find gives end() and the member would merely look absent,
    // so callers check is_object first.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

// The service writes every response through this compact writer rather than a JSON value
// tree: a listing page is written thousands of times a second.
class Writer {
   public:
    // Member names are the protocol's own identifiers, never text from outside: no escaping.
    Writer& Key(std::string_view key) {
        Separate();
        out_ += '"';
        out_ += key;
        out_ += "\":";
        // The value that follows belongs to this key and must not get a comma.
        // Key("a").Integer(1).Key("b") gives "a":1,"b": because Integer clears the flag again.
        fresh_ = true;
        return *this;
    }
    Writer& String(std::string_view text) {
        Separate();
        Quote(text);
        return *this;
    }
    Writer& Integer(std::int64_t value) {
        Separate();
        // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room for
        // any value and its error code needs no check.
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, result.ptr);
        return *this;
    }
    Writer& Bool(bool value) {
        Separate();
        out_ += value ? "true" : "false";
        return *this;
    }
    Writer& Begin(char bracket) {
        Separate();
        out_ += bracket;
        fresh_ = true;
        return *this;
    }
    Writer& End(char bracket) {
        // No Separate here, since a comma before a closing bracket is not JSON. Clearing fresh_
        // matters after an empty array, where Begin left it set: the next key still needs its
        // comma, as in "tagIds":[],"isSubscribed".
        out_ += bracket;
        fresh_ = false;
        return *this;
    }
    // Moves the text out, so it must be the last call on a writer.
    std::string Take() { return std::move(out_); }
    explicit Writer(std::size_t expectedBytes = 256) { out_.reserve(expectedBytes); }

   private:
    // A comma before every value or key but the first of its object or array.
    void Separate() {
        if (!fresh_) out_ += ',';
        fresh_ = false;
    }

    // The text as a JSON string. A byte that does not belong to a well-formed UTF-8 sequence
    // becomes U+FFFD, so the output is valid JSON whatever the text holds.
    void Quote(std::string_view text) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        std::size_t plain = 0;  // start of the run of bytes that need no escaping
        // Copies the pending run in one append rather than byte by byte. For a"b the quote at
        // index 1 flushes a, writes \" and sets plain to 2; the last flush then adds b.
        const auto flush = [&](std::size_t end) { out_.append(text.data() + plain, end - plain); };
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char byte = bytes[i];
            if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
                ++i;
                continue;
            }
            if (byte >= 0x80) {
                const std::size_t length = Utf8Length(bytes + i, text.size() - i);
                if (length > 0) {
                    i += length;
                    continue;
                }
                // Only this one byte is replaced, and scanning resumes at the next. The bytes E2
                // 82 41 thus give two U+FFFD and then A: E2 lacks its third byte, and 82 cannot
                // start a sequence.
                flush(i);
                out_ += "\xef\xbf\xbd";
            } else {
                flush(i);
                switch (byte) {
                    case '"':
                        out_ += "\\\"";
                        break;
                    case '\\':
                        out_ += "\\\\";
                        break;
                    case '\n':
                        out_ += "\\n";
                        break;
                    case '\r':
                        out_ += "\\r";
                        break;
                    case '\t':
                        out_ += "\\t";
                        break;
                    default:
                        out_ += "\\u00";
                        out_ += kHex[byte >> 4];
                        out_ += kHex[byte & 0x0f];
                }
            }
            plain = ++i;
        }
        flush(text.size());
        out_ += '"';
    }

    // Length of the well-formed multi-byte UTF-8 sequence at bytes, or 0.
    static std::size_t Utf8Length(const unsigned char* bytes, std::size_t available) {
        const unsigned char lead = bytes[0];
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if ((lead & 0xe0) == 0xc0) {
            length = 2, codePoint = lead & 0x1fu;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3, codePoint = lead & 0x0fu;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4, codePoint = lead & 0x07u;
        } else {
            return 0;
        }
        // Must come before the loop, which would otherwise read past the end of a text cut off
        // inside a sequence.
        if (available < length) return 0;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[k] & 0xc0) != 0x80) return 0;
            codePoint = (codePoint << 6) | (bytes[k] & 0x3fu);
        }
        // Indexed by length: the smallest code point that needs that many bytes. It rejects
        // overlong forms such as C0 80, which decodes to 0 although two bytes must stand for 0x80
        // or more. The last test rejects UTF-16 surrogates, such as ED A0 80 for 0xD800.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10ffff ||
            (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
            return 0;
        }
        return length;
    }

    std::string out_;
    bool fresh_ = true;
};

// Appends to the caller's writer so that items can sit inside a page or a subscription, with the
// writer's state putting the commas between them. Statistics have three forms: absent gives no
// member, present without a count gives "statistics":{}, and a count of 7 gives
// "statistics":{"subscriptionCount":{"allTime":7}}.
void WriteItemTo(Writer& writer, const ContentItem& item) {
    writer.Begin('{');
    writer.Key("id").String(item.id);
    writer.Key("name").String(item.name);
    writer.Key("description").String(item.description);
    writer.Key("customId").String(item.customId);
    writer.Key("creatorAccountId").String(item.creatorAccountId);
    writer.Key("createdAt").String(item.createdAt);
    writer.Key("isPublic").Bool(item.isPublic);
    writer.Key("tagIds").Begin('[');
    for (const std::string& tagId : item.tagIds) writer.String(tagId);
    writer.End(']');
    writer.Key("isSubscribed").Bool(item.isSubscribed);
    if (item.statistics) {
        writer.Key("statistics").Begin('{');
        if (item.statistics->subscriptionCount) {
            writer.Key("subscriptionCount")
                .Begin('{')
                .Key("allTime")
                .Integer(item.statistics->subscriptionCount->allTime);
            writer.End('}');
        }
        writer.End('}');
    }
    writer.End('}');
}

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
    // Absent or null statistics leave the field empty, while {} gives statistics without a count,
    // mirroring WriteItemTo. Once subscriptionCount is there, allTime is required.
    if (const Json* statistics = Optional(json, "statistics")) {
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

}  // namespace

std::string WriteItem(const ContentItem& item) {
    Writer writer(512);
    WriteItemTo(writer, item);
    return writer.Take();
}

ContentItem ReadItem(std::string_view json) { return ItemFromJson(Parse(json)); }

std::string WritePage(const ContentPage& page) {
    // A size estimate to spare reallocations, not a limit: 15 items reserve 6128 bytes, and longer
    // ones make the string grow.
    Writer writer(128 + 400 * page.results.size());
    writer.Begin('{').Key("results").Begin('[');
    for (const ContentItem& item : page.results) WriteItemTo(writer, item);
    writer.End(']');
    writer.Key("offset")
        .Integer(page.offset)
        .Key("limit")
        .Integer(page.limit)
        .Key("total")
        .Integer(page.total);
    return writer.End('}').Take();
}

ContentPage ReadPage(std::string_view json) {
    const Json parsed = Parse(json);
    ContentPage page;
    // One malformed item fails the whole page. The three numbers below are taken as sent, without
    // comparing them with the count of results.
    for (const Json& item : Array(parsed, "results")) page.results.push_back(ItemFromJson(item));
    page.offset = Integer(parsed, "offset");
    page.limit = Integer(parsed, "limit");
    page.total = Integer(parsed, "total");
    return page;
}

std::string WriteSubscriptions(const std::vector<Subscription>& subscriptions) {
    Writer writer(64 + 420 * subscriptions.size());
    writer.Begin('{').Key("results").Begin('[');
    for (const Subscription& subscription : subscriptions) {
        writer.Begin('{').Key("content");
        WriteItemTo(writer, subscription.content);
        writer.End('}');
    }
    return writer.End(']').End('}').Take();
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
    Writer writer;
    writer.Begin('{').Key("results").Begin('[');
    for (const Tag& tag : tags)
        writer.Begin('{').Key("id").String(tag.id).Key("name").String(tag.name).End('}');
    return writer.End(']').End('}').Take();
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
    if (!keptToken) return "{}";
    Writer writer;
    return writer.Begin('{').Key("token").String(*keptToken).End('}').Take();
}

std::optional<std::string> ReadSignInRequest(std::string_view json) {
    const Json parsed = Parse(json);
    // Needed because Optional would find no token in an array or a number, and the request would
    // pass as one without a token. In an object, {} and {"token":null} both mean no kept token,
    // while an empty string is returned as a token.
    if (!parsed.is_object()) throw ProtocolError("the sign-in request is not an object");
    if (Optional(parsed, "token") == nullptr) return std::nullopt;
    return String(parsed, "token");
}

std::string WriteSignIn(const SignInResult& result) {
    Writer writer;
    return writer.Begin('{')
        .Key("playerId")
        .String(result.playerId)
        .Key("token")
        .String(result.token)
        .End('}')
        .Take();
}

SignInResult ReadSignIn(std::string_view json) {
    const Json parsed = Parse(json);
    return SignInResult{String(parsed, "playerId"), String(parsed, "token")};
}

std::string WriteError(const ErrorBody& error) {
    Writer writer;
    writer.Begin('{')
        .Key("error")
        .Begin('{')
        .Key("code")
        .String(error.code)
        .Key("message")
        .String(error.message);
    return writer.End('}').End('}').Take();
}

ErrorBody ReadError(std::string_view json) {
    const Json parsed = Parse(json);
    const Json& error = Member(parsed, "error");
    return ErrorBody{String(error, "code"), String(error, "message")};
}

// Order and duplicates are kept, and only the space character is trimmed. For "a, b,," the rest
// goes from " b,," to "," to "", adding a, then b, then dropping an empty entry.
std::vector<std::string> SplitTagIds(std::string_view commaSeparated) {
    std::vector<std::string> tagIds;
    while (!commaSeparated.empty()) {
        const std::size_t comma = commaSeparated.find(',');
        std::string_view entry = commaSeparated.substr(0, comma);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        if (!entry.empty()) tagIds.emplace_back(entry);
        // Without this, npos + 1 would wrap to 0, remove nothing and repeat the last entry
        // forever.
        if (comma == std::string_view::npos) break;
        commaSeparated.remove_prefix(comma + 1);
    }
    return tagIds;
}

// Identifiers are joined as they are, so they must not hold a comma. Empty ones are lost in the
// round trip: a, "" and b give "a,,b", which SplitTagIds reads as a and b.
std::string JoinTagIds(const std::vector<std::string>& tagIds) {
    std::string joined;
    for (const std::string& tagId : tagIds) {
        if (!joined.empty()) joined += ',';
        joined += tagId;
    }
    return joined;
}

}  // namespace vantorra::protocol
