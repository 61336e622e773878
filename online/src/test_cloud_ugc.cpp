/*
 * Connects the level screens to the content service. Public calls start coroutines that await the
 * service and log what comes back. An upload creates two items, first the level and then a small
 * info record carrying the level's content id, so that the info can lead to the level. The info
 * folder made by Init has to exist before an upload writes that record.
 */
#include "online/test_cloud_ugc.h"

#include <exception>
#include <fstream>

#include "engine/log.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "online/content_service_system.h"
#include "online/level_info.h"

namespace vantorra {

namespace {

// Asked for anew at each use, so no reference to the service is held across a co_await.
online::ContentService& Service() { return online::ContentServiceSystem::Get(); }

// Opens an existing file for reading (other readers are never locked out on this platform).
std::ifstream OpenExisting(const std::string& path) {
    // Binary mode hands the service the bytes exactly as stored.
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) throw LevelFileError("cannot open " + path);
    return stream;
}

// An empty reference is skipped, so a panel or text that was not assigned needs no check by the
// caller.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

void TestCloudUGC::Start() {
    InitAndSignIn();
    Init();
}

void TestCloudUGC::InitAndSignIn() { StartCoroutine(SignInRoutine()); }

engine::Routine TestCloudUGC::SignInRoutine() {
    co_await Service().InitializeServices();
    co_await Service().SignInAnonymously();
    engine::Log::Info("Signed In: " + Service().PlayerId());
}

void TestCloudUGC::Init() {
    if (isInit) return;
    // Set before the folder work, so later calls return at once.
    isInit = true;
    LevelStore::EnsureFolder(LevelStore::InfoSaveFolder());
}

void TestCloudUGC::UploadContent(const std::string& levelName, std::int32_t difficulty,
                                 engine::GameObject* Pnl) {
    StartCoroutine(CreateContent(levelName, difficulty, engine::Ref<engine::GameObject>(Pnl)));
}

// The parameters are taken by value because the coroutine outlives the call to UploadContent,
// whose levelName reference may be gone after the first suspension.
engine::Routine TestCloudUGC::CreateContent(std::string levelName, std::int32_t difficulty,
                                            engine::Ref<engine::GameObject> Pnl) {
    (void)difficulty;  // the record's own difficulty goes into the info record
    bool uploaded = false;
    // Holds an error other than ServiceError until the panel is hidden and the result text
    // started; it is rethrown at the end so that it is not swallowed.
    std::exception_ptr unhandled;
    try {
        const std::string levelPath = LevelStore::LevelFilePath(LevelStore::SaveFolder(), levelName);
        // Opening and parsing the file come before the first service call, so a missing or
        // malformed level ends the upload with nothing created. The stream lives in the
        // coroutine's frame and stays open while the service reads it.
        std::ifstream levelStream = OpenExisting(levelPath);
        const LevelData level = ReadLevelJson(LevelStore::ReadLevelText(levelPath));
        const std::string tagLevel = Service().tagIds().level;
        const std::string tagInfo = Service().tagIds().levelInfo;

        online::NewContentItem levelItem;
        levelItem.name = levelName;
        levelItem.description = level.comment;
        levelItem.customId = levelName;
        levelItem.isPublic = true;
        levelItem.tagIds = {tagLevel};
        // Awaited before the info record is built, because the record stores the id the service
        // assigns here.
        const protocol::ContentItem createdLevel =
            co_await Service().CreateContentItem(levelItem, levelStream);

        LevelInfo info;
        info.name = levelName;
        info.username = level.userName;
        info.comment = level.comment;
        info.Difficulty = level.Difficulty;
        info.music = level.music;
        info.endPos = level.endPos;
        info.levelContentID = createdLevel.id;
        const std::string infoPath = LevelStore::LevelFilePath(LevelStore::InfoSaveFolder(), levelName);
        LevelStore::WriteLevelText(infoPath, WriteLevelInfoJson(info));
        // Opened only after the record is written, so the stream reads the new content and not
        // that of an earlier upload of the same level.
        std::ifstream infoStream = OpenExisting(infoPath);

        // Name, description, custom id and visibility are shared with the level item; the tag is
        // replaced, not added, and is what tells the two apart in a listing.
        online::NewContentItem infoItem = levelItem;
        infoItem.tagIds = {tagInfo};
        const protocol::ContentItem createdInfo = co_await Service().CreateContentItem(infoItem, infoStream);

        engine::Log::Info("Created content: " + createdLevel.id + " and it's info thingy: " + createdInfo.id);
        // Set only once both items exist; a failure in either leaves it false and shows the
        // failure text.
        uploaded = true;
    } catch (const online::ServiceError& error) {
        online::LogServiceError(error);
    } catch (...) {
        unhandled = std::current_exception();
    }
    // The player must never be left with the screen blocked, whatever ended the upload.
    SetShown(Pnl, false);
    // The text runs in its own coroutine, so its display time does not delay the rethrow below.
    StartCoroutine(uploaded ? uploadSuccessful() : uploadFailed());
    if (unhandled) std::rethrow_exception(unhandled);
}

engine::Routine TestCloudUGC::uploadSuccessful() {
    SetShown(uploadedText, true);
    co_await engine::WaitForSeconds(1.0f);
    SetShown(uploadedText, false);
}

engine::Routine TestCloudUGC::uploadFailed() {
    SetShown(uploadFailedText, true);
    co_await engine::WaitForSeconds(2.0f);
    SetShown(uploadFailedText, false);
}

void TestCloudUGC::FindContents() { StartCoroutine(FindContentsRoutine()); }

engine::Routine TestCloudUGC::FindContentsRoutine() {
    try {
        // Called without options, and only the one returned page is logged, with no request for
        // further pages.
        const protocol::ContentPage page = co_await Service().ListContentItems();
        for (const protocol::ContentItem& item : page.results)
            engine::Log::Info(item.id + " " + item.name + " " + item.description);
    } catch (const online::ServiceError& error) {
        online::LogServiceError(error);
    }
}

void TestCloudUGC::DownloadContent(const std::string& contentId) {
    StartCoroutine(DownloadContentRoutine(contentId));
}

// Takes the id by value for the same reason as CreateContent.
engine::Routine TestCloudUGC::DownloadContentRoutine(std::string contentId) {
    try {
        // The item is fetched first because DownloadContentData takes an item, not an id.
        const protocol::ContentItem item = co_await Service().GetContentItem(contentId, false);
        const std::string data = co_await Service().DownloadContentData(item);
        engine::Log::Info("Level Text: " + data);
    } catch (const online::ServiceError& error) {
        online::LogServiceError(error);
    }
}

void TestCloudUGC::SubscribeContent(const std::string& contentId) {
    StartCoroutine(SubscribeContentRoutine(contentId));
}

engine::Routine TestCloudUGC::SubscribeContentRoutine(std::string contentId) {
    try {
        co_await Service().CreateSubscription(contentId);
    } catch (const online::ServiceError& error) {
        online::LogServiceError(error);
    }
}

void TestCloudUGC::DownloadSubscribedContent() { StartCoroutine(DownloadSubscribedContentRoutine()); }

engine::Routine TestCloudUGC::DownloadSubscribedContentRoutine() {
    // The try surrounds the whole loop: downloads run one after another, and the first
    // ServiceError ends it, leaving the remaining subscriptions undownloaded.
    try {
        const std::vector<protocol::Subscription> subscriptions = co_await Service().ListSubscriptions();
        for (const protocol::Subscription& subscription : subscriptions) {
            const std::string data = co_await Service().DownloadContentData(subscription.content);
            engine::Log::Info("Level Text: " + data);
        }
    } catch (const online::ServiceError& error) {
        online::LogServiceError(error);
    }
}

void TestCloudUGC::GetTagList() { StartCoroutine(GetTagListRoutine()); }

engine::Routine TestCloudUGC::GetTagListRoutine() {
    const std::vector<protocol::Tag> tags = co_await Service().ListTags();
    for (const protocol::Tag& tag : tags) engine::Log::Info(tag.name + " ||| " + tag.id);
}

}  // namespace vantorra
