// The upload: a multipart form read as it arrives, its data into a temporary file, then checked
// and stored within the quotas.

#include <algorithm>

#include "levels/level_name.h"
#include "server/identifiers.h"
#include "server/multipart.h"
#include "server/text.h"
#include "service.h"
#include "upload_form.h"
#include "validation.h"

namespace vantorra::server {

namespace {

namespace error_code = protocol::error_code;

// Checking a level or info item parses its whole text; that waits this long for memory.
constexpr std::chrono::seconds kCheckMemoryWait{10};

}  // namespace

// Refuses at the first check that fails, going from the form to the text fields, the tags, the
// content and last the store's quotas. A returned nullopt means the 201 response is already in
// res.
std::optional<Refusal> Service::Upload(const httplib::Request& req, httplib::Response& res) {
    const protocol::Limits& limits = config_.limits;
    RequestState& request = CurrentRequest();
    if (request.stream == nullptr) return Refusal{500, error_code::kInternal, "no connection"};
    const std::optional<std::string> boundary = MultipartBoundary(req.get_header_value("Content-Type"));
    if (!boundary) return Refusal{400, error_code::kBadRequest, "an upload is a multipart/form-data body"};

    // A text part holds at most its longest field in the widest UTF-8 (4 bytes a character).
    const std::size_t longestText =
        std::max({limits.maxNameChars, limits.maxDescriptionChars, limits.maxCustomIdChars,
                  limits.maxTagIds * (limits.maxTagIdChars + 1)});
    // With a longest field of 100 characters a text part may hold 4 * 100 + 16 = 416 bytes. The
    // added 16 still lets "false" through when every configured length is tiny.
    const UploadLimits uploadLimits{limits.maxDataBytes, 4 * longestText + 16};
    UploadForm form;
    BodyReader body(*request.stream, request.framing, request.bodyLimit);
    if (std::optional<Refusal> refusal =
            ReceiveUploadForm(body, *boundary, uploadLimits, uploadFolder_, form))
        return refusal;
    // A form that parsed is not enough: the reader must also have reached the end of the body
    // before BodyWasRead is called.
    if (body.state() != BodyReader::State::Done) return BodyRefusal(body);
    BodyWasRead(body);

    // Gives nullopt for a part that did not arrive, which keeps it apart from an empty one: a
    // missing name is a 400 below, an empty name a 422.
    const auto part = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = form.texts.find(std::string(name));
        if (found == form.texts.end()) return std::nullopt;
        return found->second;
    };
    std::optional<std::string> name = part(protocol::upload::kName);
    if (!form.data) return Refusal{400, error_code::kBadRequest, "the upload has no \"data\" part"};
    if (!name) return Refusal{400, error_code::kBadRequest, "the upload has no \"name\" part"};

    NewItem item;
    item.name = std::move(*name);
    item.description = part(protocol::upload::kDescription).value_or("");
    item.customId = part(protocol::upload::kCustomId).value_or("");
    // A missing part means not public. The match is exact, so "True", "1" or an empty part is
    // refused.
    const std::string isPublic = part(protocol::upload::kIsPublic).value_or("false");
    if (isPublic != "true" && isPublic != "false")
        return Refusal{400, error_code::kBadRequest, "isPublic must be true or false"};
    item.isPublic = isPublic == "true";
    if (item.name.empty()) return Refusal{422, error_code::kInvalidContent, "the name is empty"};
    const std::pair<const char*, std::pair<const std::string*, std::size_t>> texts[] = {
        {"name", {&item.name, limits.maxNameChars}},
        {"description", {&item.description, limits.maxDescriptionChars}},
        {"customId", {&item.customId, limits.maxCustomIdChars}},
    };
    // An empty answer from TextProblem means the text is acceptable; the first field with a
    // problem, in table order, decides the message.
    for (const auto& [label, field] : texts) {
        if (std::string problem = TextProblem(*field.first, field.second); !problem.empty())
            return Refusal{422, error_code::kInvalidContent, std::string("the ") + label + " " + problem};
    }

    item.tagIds = protocol::SplitTagIds(part(protocol::upload::kTagIds).value_or(""));
    // unique drops only neighbouring duplicates, hence the sort: b, a, b becomes a, b, b and then
    // a, b. The limit below therefore counts distinct tags, and the item keeps them in sorted
    // order.
    std::sort(item.tagIds.begin(), item.tagIds.end());
    item.tagIds.erase(std::unique(item.tagIds.begin(), item.tagIds.end()), item.tagIds.end());
    if (item.tagIds.size() > limits.maxTagIds)
        return Refusal{422, error_code::kInvalidContent,
                       "at most " + std::to_string(limits.maxTagIds) + " tags"};
    // Fetched once and searched for each tag, so an upload makes one ListTags call however many
    // tags it names.
    const std::vector<protocol::Tag> known = store_->ListTags();
    for (const std::string& tagId : item.tagIds) {
        if (std::none_of(known.begin(), known.end(),
                         [&](const protocol::Tag& tag) { return tag.id == tagId; })) {
            // No check above limits a single id's length, so the message repeats at most
            // maxTagIdChars bytes of it.
            return Refusal{422, error_code::kInvalidContent,
                           "unknown tag " + tagId.substr(0, limits.maxTagIdChars)};
        }
    }
    const auto tagged = [&](const std::string& tagId) {
        return std::find(item.tagIds.begin(), item.tagIds.end(), tagId) != item.tagIds.end();
    };
    const bool levelItem = tagged(config_.levelTagId);
    const bool infoItem = tagged(config_.levelInfoTagId);
    // A downloaded level is saved under its item's name: only a plain file name can be one.
    if (levelItem && !IsPlainLevelName(item.name)) {
        return Refusal{
            422, error_code::kInvalidContent,
            "a level's name must be a plain file name: not empty, \".\" or \"..\", and without \"/\" or "
            "\"\\\""};
    }
    // The game reads level items and info items back without further checks: only accept what
    // its readers accept. Their readers need the whole text, within the memory kept for that.
    if (levelItem || infoItem) {
        const std::uint64_t bytes = form.data->size();
        // Reserved before ReadAll, so that concurrent checks together keep to the budget. A
        // refusal here has acquired nothing, which is why the releasing guard comes after it.
        if (!checkMemory_.Acquire(bytes, kCheckMemoryWait)) {
            res.set_header(std::string(protocol::kRetryAfterHeader), "1");
            return Refusal{503, error_code::kUnavailable, "the service is busy checking uploads; try again"};
        }
        // Gives the bytes back on every way out of the block, a refusal or an exception included.
        // It is declared before data and so destroyed after it: the budget grows again only once
        // the text's memory is freed.
        struct Release {
            MemoryBudget& budget;
            std::uint64_t bytes;
            ~Release() { budget.Release(bytes); }
        } release{checkMemory_, bytes};
        const std::string data = form.data->ReadAll();
        // An item with both tags must pass both checks; the second runs only when the first found
        // no problem.
        std::string problem = levelItem ? LevelFileProblem(data) : std::string();
        if (problem.empty() && infoItem) problem = LevelInfoProblem(data);
        if (!problem.empty()) return Refusal{422, error_code::kInvalidContent, problem};
    }

    // Id, creator and time come from the server and the request's state, not from form fields, so
    // an uploader cannot choose them.
    item.id = NewUuid();
    item.creatorId = request.playerId;
    item.createdAt = FormatRfc3339(clocks_.wall());
    item.etag = form.etag;
    FileDataSource data(*form.data);
    const StorageQuota quota{config_.maxItemsPerPlayer, config_.maxBytesPerPlayer, config_.maxStoredBytes};
    // The store judges the quotas while creating the item; Created goes on to the 201 below, the
    // full outcomes end in a 507.
    switch (store_->CreateItem(item, data, quota)) {
        case CreateOutcome::Created:
            break;
        case CreateOutcome::PlayerItemsFull:
            return Refusal{507, error_code::kInsufficientStorage,
                           "you keep " + std::to_string(config_.maxItemsPerPlayer) +
                               " items, as many as a player may; delete some first"};
        case CreateOutcome::PlayerBytesFull:
            return Refusal{507, error_code::kInsufficientStorage,
                           "your items would hold more than " + std::to_string(config_.maxBytesPerPlayer) +
                               " bytes of data; delete some first"};
        case CreateOutcome::ServiceFull:
            return Refusal{507, error_code::kInsufficientStorage, "the service has no room for more data"};
    }

    protocol::ContentItem created;
    created.id = item.id;
    created.name = item.name;
    created.description = item.description;
    created.customId = item.customId;
    created.creatorAccountId = item.creatorId;
    created.createdAt = item.createdAt;
    created.isPublic = item.isPublic;
    created.tagIds = item.tagIds;
    res.set_header("Location", std::string(protocol::kContentPath) + "/" + item.id);
    SendJson(res, 201, protocol::WriteItem(created));
    return std::nullopt;
}

}  // namespace vantorra::server
