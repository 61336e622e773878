// The service's rules in memory: MemoryContentStore.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "levels/level_file.h"
#include "online/level_info.h"
#include "online/memory_content_service.h"

namespace vantorra::online {

namespace {

namespace error_code = protocol::error_code;

// Being noreturn, it lets callers use a pointer or iterator straight after the check that refuses
// the bad case.
[[noreturn]] void Refuse(std::string_view code, std::string message, int status) {
    throw ServiceError(std::string(code), std::move(message), status);
}

// Code points of well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF), or
// nothing when the text is not.
std::optional<std::size_t> CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length. A stray continuation byte such as
        // 0x80 fits no pattern and gets 0, which is refused next.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xe  ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        // The length is checked against the remaining text first, so the loop below cannot read
        // past the end.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // The mask drops the length bits: for two bytes 0x7f >> 2 is 0x1f. For C3 A9 the lead
        // leaves 3, and 3 << 6 joined with 0x29 gives 0xE9.
        std::uint32_t value = length == 1 ? lead : lead & (0x7fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return std::nullopt;
            value = (value << 6) | (next & 0x3fu);
        }
        // Indexed by sequence length: the smallest value that needs that many bytes. C0 80 decodes
        // to 0, below 0x80, so it is refused as overlong.
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return std::nullopt;
        i += length;
    }
    return count;
}

// Returns the end of a sentence that the caller starts with the field's name, or an empty string
// when the text is acceptable. The limit counts code points, so a two-byte letter counts once.
std::string TextProblem(std::string_view text, std::size_t maxChars) {
    const std::optional<std::size_t> count = CodePoints(text);
    if (!count) return "is not valid UTF-8";
    if (text.find('\0') != std::string_view::npos) return "holds a NUL character";
    if (*count > maxChars) return "is longer than " + std::to_string(maxChars) + " characters";
    return {};
}

// Runs of ASCII letters and digits and of non-ASCII bytes, ASCII lower-cased.
std::vector<std::string> Words(std::string_view text) {
    // The last element is the word being built. A separator opens a new one only if that word has
    // text, so runs of separators add no empty words: "Big--Jump 2" gives big, jump and 2. A
    // trailing separator leaves one empty element, removed after the loop.
    std::vector<std::string> words(1);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 && byte < 0x80) {
            words.back() += static_cast<char>(std::tolower(byte));
        } else if (byte >= 0x80) {
            words.back() += c;
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// Each search word must begin some word of the name or description, in any order: "ju" finds
// "Jump", but "ump" does not. With no search words the test holds for any item.
bool Matches(const protocol::ContentItem& item, const std::vector<std::string>& searchWords) {
    std::vector<std::string> itemWords = Words(item.name);
    for (std::string& word : Words(item.description)) itemWords.push_back(std::move(word));
    return std::all_of(searchWords.begin(), searchWords.end(), [&](const std::string& wanted) {
        return std::any_of(itemWords.begin(), itemWords.end(),
                           [&](const std::string& word) { return word.starts_with(wanted); });
    });
}

bool IsTagIdText(std::string_view tagId, std::size_t maxChars) {
    return !tagId.empty() && tagId.size() <= maxChars && std::all_of(tagId.begin(), tagId.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
    });
}

// The sorted order is relied on later: std::includes in List needs both tag lists sorted.
std::vector<std::string> SortedUnique(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::string Rfc3339(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = time.time_since_epoch();
    // Floor rather than truncation keeps the milliseconds from 0 to 999 before 1970 as well: one
    // millisecond before the epoch is second -1 and 999 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const auto whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

// A UUID-shaped identifier from a counter, so tests see stable identifiers.
std::string Identifier(std::uint64_t number, char kind) {
    // The number is printed in hexadecimal, padded to 12 digits: number 10 with kind '8' ends in
    // -8000-00000000000a.
    char text[64];
    std::snprintf(text, sizeof text, "00000000-0000-4000-%c000-%012llx", kind,
                  static_cast<unsigned long long>(number));
    return text;
}

// The service refuses level items and info items that the game's readers would not accept.
std::string DataProblem(const std::string& data, const char* kind, void (*read)(std::string_view)) {
    if (!CodePoints(data)) return std::string("the data is not UTF-8 text, so not a ") + kind;
    try {
        read(data);
    } catch (const std::exception& error) {
        return std::string("the data is not a valid ") + kind + ": " + error.what();
    }
    return {};
}

}  // namespace

MemoryContentStore::MemoryContentStore(ContentTagIds tags) : tagIds_(std::move(tags)) {}

std::vector<protocol::Tag> MemoryContentStore::Tags() const {
    std::vector<protocol::Tag> tags = {{tagIds_.level, std::string(protocol::kLevelTagName)},
                                       {tagIds_.levelInfo, std::string(protocol::kLevelInfoTagName)}};
    std::sort(tags.begin(), tags.end(), [](const protocol::Tag& a, const protocol::Tag& b) {
        return std::tie(a.name, a.id) < std::tie(b.name, b.id);
    });
    return tags;
}

// Unlike Download, this takes no viewer and checks no visibility, so private items are found too.
std::optional<std::string> MemoryContentStore::Data(const std::string& contentId) const {
    for (const Stored& stored : items_)
        if (stored.item.id == contentId) return stored.data;
    return std::nullopt;
}

std::string MemoryContentStore::NewPlayer() {
    // Players and items draw from the same counter; the kind digit, 9 here and 8 in Create, keeps
    // their ids apart.
    std::string id = Identifier(nextId_++, '9');
    players_.insert(id);
    return id;
}

// A private item is visible to its creator alone. Others get null, just as for an unknown id, so
// callers answer both cases alike. The pointer leads into items_, so don't keep it across a Create
// or Delete.
const MemoryContentStore::Stored* MemoryContentStore::Visible(const std::string& viewer,
                                                              const std::string& contentId) const {
    for (const Stored& stored : items_)
        if (stored.item.id == contentId && (stored.item.isPublic || stored.item.creatorAccountId == viewer))
            return &stored;
    return nullptr;
}

protocol::ContentItem MemoryContentStore::AsSeenBy(const std::string& viewer, const Stored& stored) const {
    protocol::ContentItem item = stored.item;
    // Missing and false entries both read as not subscribed. The flag is set on a copy, since it
    // differs from viewer to viewer.
    const auto it = subscriptions_.find({viewer, stored.seq});
    item.isSubscribed = it != subscriptions_.end() && it->second;
    return item;
}

protocol::ContentPage MemoryContentStore::List(const std::string& viewer,
                                               const ListContentOptions& options) const {
    protocol::ContentPage page;
    page.offset = options.offset.value_or(0);
    page.limit = options.limit.value_or(limits.defaultListLimit);
    if (page.offset < 0)
        Refuse(error_code::kBadRequest, "offset must be a whole number from 0 to 2147483647", 400);
    if (page.limit < 1 || page.limit > limits.maxListLimit)
        Refuse(error_code::kBadRequest,
               "limit must be a whole number from 1 to " + std::to_string(limits.maxListLimit), 400);
    std::vector<std::string> tags;
    if (options.tagIds) {
        // As the service reads them from its query: the comma-separated list split again.
        tags = SortedUnique(protocol::SplitTagIds(protocol::JoinTagIds(*options.tagIds)));
        // Duplicates are already gone here, so repeating a tag does not use up the limit.
        if (tags.size() > limits.maxTagIds)
            Refuse(error_code::kBadRequest, "at most " + std::to_string(limits.maxTagIds) + " tags", 400);
        for (const std::string& tag : tags)
            if (!IsTagIdText(tag, limits.maxTagIdChars))
                Refuse(error_code::kBadRequest, "tags must be comma-separated tag identifiers", 400);
    }
    std::vector<std::string> searchWords;
    if (options.search) {
        if (std::string problem = TextProblem(*options.search, limits.maxSearchChars); !problem.empty())
            Refuse(error_code::kBadRequest, "search " + problem, 400);
        // A search made only of punctuation yields no words and therefore filters nothing out.
        searchWords = Words(*options.search);
    }
    std::int64_t matched = 0;
    // Create appends, so walking backwards lists the newest items first.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const protocol::ContentItem& item = it->item;
        if (!item.isPublic && item.creatorAccountId != viewer) continue;
        // The item must carry all requested tags; an empty request passes every item. Both ranges
        // are sorted, the item's by Create and the request's above.
        if (!std::includes(item.tagIds.begin(), item.tagIds.end(), tags.begin(), tags.end())) continue;
        if (!Matches(item, searchWords)) continue;
        // matched is the zero-based position among the matching items: offset 2 and limit 2 return
        // positions 2 and 3. Counting goes on after the page is full, because total covers all
        // matches.
        if (matched >= page.offset && matched < page.offset + page.limit)
            page.results.push_back(AsSeenBy(viewer, *it));
        ++matched;
    }
    page.total = matched;
    return page;
}

protocol::ContentItem MemoryContentStore::Get(const std::string& viewer, const std::string& contentId,
                                              bool statistics) const {
    const Stored* stored = Visible(viewer, contentId);
    if (!stored) Refuse(error_code::kNotFound, "no such item", 404);
    protocol::ContentItem item = AsSeenBy(viewer, *stored);
    if (statistics) {
        // Inactive entries are counted as well, as Subscribe keeps them with the value false. If
        // two viewers subscribe and one leaves, the count stays 2.
        std::int64_t everSubscribed = 0;
        for (const auto& [key, active] : subscriptions_)
            if (key.second == stored->seq) ++everSubscribed;
        item.statistics = protocol::ContentStatistics{protocol::SubscriptionCount{everSubscribed}};
    }
    return item;
}

protocol::ContentItem MemoryContentStore::Create(const std::string& viewer, const NewContentItem& item,
                                                 std::string data) {
    // All checks come before the counters and items_ are touched, so a refused item uses up no
    // number and leaves the store unchanged.
    if (data.size() > limits.maxDataBytes)
        Refuse(error_code::kPayloadTooLarge,
               "the data is larger than " + std::to_string(limits.maxDataBytes) + " bytes", 413);
    if (item.name.empty()) Refuse(error_code::kInvalidContent, "the name is empty", 422);
    const std::tuple<const char*, const std::string*, std::size_t> texts[] = {
        {"name", &item.name, limits.maxNameChars},
        {"description", &item.description, limits.maxDescriptionChars},
        {"customId", &item.customId, limits.maxCustomIdChars},
    };
    for (const auto& [label, text, maxChars] : texts)
        if (std::string problem = TextProblem(*text, maxChars); !problem.empty())
            Refuse(error_code::kInvalidContent, std::string("the ") + label + " " + problem, 422);
    // Stored in this sorted, duplicate-free form, which the tag filter in List depends on.
    const std::vector<std::string> tags =
        SortedUnique(protocol::SplitTagIds(protocol::JoinTagIds(item.tagIds)));
    if (tags.size() > limits.maxTagIds)
        Refuse(error_code::kInvalidContent, "at most " + std::to_string(limits.maxTagIds) + " tags", 422);
    // Just the store's two tags are known. An item without tags is accepted, and its data is then
    // checked for size alone.
    for (const std::string& tag : tags)
        if (tag != tagIds_.level && tag != tagIds_.levelInfo)
            Refuse(error_code::kInvalidContent, "unknown tag " + tag.substr(0, limits.maxTagIdChars), 422);
    const auto tagged = [&](const std::string& id) {
        return std::find(tags.begin(), tags.end(), id) != tags.end();
    };
    // The tag decides which reader must accept the data. An item with both tags has to satisfy
    // both readers.
    if (tagged(tagIds_.level))
        if (std::string problem =
                DataProblem(data, "level file", [](std::string_view text) { ReadLevelJson(text); });
            !problem.empty())
            Refuse(error_code::kInvalidContent, problem, 422);
    if (tagged(tagIds_.levelInfo))
        if (std::string problem = DataProblem(data, "level info record",
                                              [](std::string_view text) { ReadLevelInfoJson(text); });
            !problem.empty())
            Refuse(error_code::kInvalidContent, problem, 422);

    Stored stored;
    // Subscriptions are keyed by this number rather than by the id text, and it also survives in
    // Delete's clean-up as the link to them.
    stored.seq = nextSeq_++;
    stored.item.id = Identifier(nextId_++, '8');
    stored.item.name = item.name;
    stored.item.description = item.description;
    stored.item.customId = item.customId;
    stored.item.creatorAccountId = viewer;
    stored.item.createdAt = Rfc3339(now());
    stored.item.isPublic = item.isPublic;
    stored.item.tagIds = tags;
    stored.data = std::move(data);
    // Stored by copy because the item is still needed for the return value.
    items_.push_back(stored);
    return stored.item;
}

std::string MemoryContentStore::Download(const std::string& viewer, const std::string& contentId) const {
    const Stored* stored = Visible(viewer, contentId);
    if (!stored) Refuse(error_code::kNotFound, "no such item", 404);
    return stored->data;
}

void MemoryContentStore::Delete(const std::string& viewer, const std::string& contentId) {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&](const Stored& stored) { return stored.item.id == contentId; });
    if (it == items_.end()) Refuse(error_code::kNotFound, "no such item", 404);
    // Someone else's public item is refused as forbidden, but a private one is reported as
    // missing, so the answer does not reveal that it exists.
    if (it->item.creatorAccountId != viewer) {
        if (it->item.isPublic) Refuse(error_code::kForbidden, "only the item's creator may delete it", 403);
        Refuse(error_code::kNotFound, "no such item", 404);
    }
    // Copied out first, since erasing the item invalidates the iterator.
    const std::int64_t seq = it->seq;
    items_.erase(it);
    // Drops the entries of all viewers, active or not, so none is left pointing at a removed item.
    std::erase_if(subscriptions_, [seq](const auto& entry) { return entry.first.second == seq; });
}

void MemoryContentStore::Subscribe(const std::string& viewer, const std::string& contentId, bool subscribed) {
    const Stored* stored = Visible(viewer, contentId);
    if (!stored) Refuse(error_code::kNotFound, "no such item", 404);
    const auto key = std::make_pair(viewer, stored->seq);
    if (subscribed) {
        // Covers a first subscription, a repeated one and a return after leaving; there is one
        // entry per viewer and item, so the count in Get does not grow with repeats.
        subscriptions_[key] = true;
    } else if (const auto it = subscriptions_.find(key); it != subscriptions_.end()) {
        // The entry is switched off, not erased, so Get still counts it. A viewer who never
        // subscribed gets no entry, and the call succeeds without effect.
        it->second = false;
    }
}

std::vector<protocol::Subscription> MemoryContentStore::Subscriptions(const std::string& viewer) const {
    std::vector<protocol::Subscription> subscriptions;
    // Newest items first, stopping after 100 results. The cap applies to subscriptions found, not
    // to items looked at.
    for (auto it = items_.rbegin(); it != items_.rend() && subscriptions.size() < 100; ++it) {
        // Visibility is checked again here, so an entry for an item this viewer cannot see is left
        // out.
        if (!it->item.isPublic && it->item.creatorAccountId != viewer) continue;
        const auto found = subscriptions_.find({viewer, it->seq});
        if (found != subscriptions_.end() && found->second) subscriptions.push_back({AsSeenBy(viewer, *it)});
    }
    return subscriptions;
}

}  // namespace vantorra::online
