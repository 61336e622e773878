// TestCloudUGC: sign-in when the scene starts, the upload of an own level as a level item and an
// info item against the real content server, the screen after a failed upload, the diagnostics.

#include "online/test_cloud_ugc.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "levels/level_store.h"
#include "online/content_service_sign_in.h"
#include "online/content_service_system.h"
#include "online/http_content_service.h"
#include "online/level_info.h"
#include "online/memory_content_service.h"
#include "online_test_support.h"

namespace vantorra::online::testing {
namespace {

using engine::GameObject;
using engine::Log;

// Drives TestCloudUGC in an engine world and judges an upload by the items in the service, the
// info file on disk, the notices on screen and the log. A test first installs a service with
// UseServer or UseMemory, then builds the scene, whose first frame signs in, and then calls
// Upload. The memory service is used where a test has to count calls, inject a refusal or delay
// answers. The log is shared by the whole process, so it is cleared before each test.
const std::string kBom = "\xEF\xBB\xBF";

// The installed service belongs to ContentServiceSystem; service_ just points to it. One of the
// Use functions has to run before the scene is built or service_ is used.
class CloudUpload : public ::testing::Test {
   protected:
    void SetUp() override {
        // Many checks look for a line in the log, and one left by an earlier test would satisfy
        // them.
        Log::ClearEntries();
        Log::SetStderrEnabled(false);
    }
    // The switch is static and would otherwise stay off for the tests that follow.
    void TearDown() override { Log::SetStderrEnabled(true); }

    void UseServer(std::vector<std::string> options = {}) {
        server_ = std::make_unique<ServerProcess>(serverFolder_.path(), std::move(options));
        service_ = &ContentServiceSystem::Install(
            std::make_unique<HttpContentService>(server_->Config(data_.path())));
    }
    MemoryContentService& UseMemory() {
        auto memory = std::make_unique<MemoryContentService>();
        // Taken before the pointer is moved away. Moving a unique_ptr does not move the object, so
        // the reference still names the installed service.
        MemoryContentService& raw = *memory;
        service_ = &ContentServiceSystem::Install(std::move(memory));
        return raw;
    }

    // The own-levels scene with the client, its two notices and the input-blocking panel.
    void BuildScene() {
        cloud_ = world_.CreateGameObject("CloudUGC")->AddComponent<TestCloudUGC>();
        uploaded_ = world_.CreateGameObject("UploadedText");
        // Both notices start hidden, so a visible one later was shown by the upload.
        uploaded_->SetActive(false);
        failed_ = world_.CreateGameObject("UploadFailedText");
        failed_->SetActive(false);
        panel_ = world_.CreateGameObject("InvisiblePnl");
        cloud_->uploadedText = uploaded_;
        cloud_->uploadFailedText = failed_;
        // Start runs in this first frame, so the two notice fields have to be set before it.
        world_.Step(1.0 / 60.0);  // Start: sign-in and Init
    }
    void BuildSignedInScene() {
        BuildScene();
        // The client signs in on its own, and its log line is how the test learns that it is done.
        ASSERT_TRUE(StepUntil(world_, [] { return Log::Contains("Signed In: "); }));
    }

    // Uploads as the own-levels list does; true when the panel was hidden in time.
    bool Upload(const std::string& levelName) {
        // The panel goes off after a failed upload as well as a good one, so a true result means
        // finished and not successful. It is shown first so that its hiding can be noticed.
        panel_->SetActive(true);
        cloud_->UploadContent(levelName, 9, panel_);
        return StepUntil(world_, [&] { return !panel_->activeSelf(); });
    }

    // Filters by one tag, which separates level items from info items. The newest comes first, so
    // after two uploads index 0 belongs to the second.
    std::vector<protocol::ContentItem> Items(const std::string& tagId) {
        ListContentOptions options;
        options.tagIds = std::vector<std::string>{tagId};
        return Await(world_, service_->ListContentItems(options)).results;
    }
    std::string Data(const protocol::ContentItem& item) {
        return Await(world_, service_->DownloadContentData(item));
    }
    static std::string InfoFile(const std::string& levelName) {
        return ReadFile(LevelStore::LevelFilePath(LevelStore::InfoSaveFolder(), levelName));
    }

    // Call it right after Upload, while the failure notice is still up. It then steps 2 s further
    // to see the notice disappear.
    void ExpectFailedUpload(const std::string& logged) {
        EXPECT_FALSE(panel_->activeSelf()) << "the screen stays blocked";
        EXPECT_TRUE(failed_->activeSelf()) << "no failure notice";
        EXPECT_FALSE(uploaded_->activeSelf());
        EXPECT_TRUE(Log::Contains(LogLevel::Error, logged)) << "log lacks " << logged;
        EXPECT_FALSE(Log::Contains("Created content: "));
        world_.StepSeconds(2.0);
        EXPECT_FALSE(failed_->activeSelf());
    }
    using LogLevel = engine::LogLevel;

    // Declared first and so destroyed last: the data folder outlasts the server and the world that
    // work with it.
    TestDataFolder data_;
    TempDir serverFolder_;
    std::unique_ptr<ServerProcess> server_;
    engine::World world_;
    ContentService* service_ = nullptr;
    TestCloudUGC* cloud_ = nullptr;
    GameObject* uploaded_ = nullptr;
    GameObject* failed_ = nullptr;
    GameObject* panel_ = nullptr;
};

TEST_F(CloudUpload, TheSceneStartSignsInAndCreatesTheInfoFolder) {
    UseServer();
    BuildSignedInScene();
    const std::string player = service_->PlayerId();
    ASSERT_EQ(player.size(), 36u);
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "Signed In: " + player));
    EXPECT_TRUE(cloud_->isInit);
    EXPECT_TRUE(std::filesystem::is_directory(LevelStore::InfoSaveFolder()));

    // The games-service sign-in reports the same account.
    const engine::Async<std::string> gamesSignIn = ContentServiceSignIn().SignIn();
    // Comparing with the identifier read before shows that this sign-in did not make a second
    // player.
    EXPECT_EQ(Await(world_, gamesSignIn), player);
}

TEST_F(CloudUpload, AnUploadCreatesALevelItemAndAnInfoItemPointingAtIt) {
    UseServer();
    // The byte order mark in front shows two things: the level reader accepts it, and the upload
    // sends the bytes of the file rather than text written anew from the parsed level.
    const std::string levelText = kBom + LevelFileText("Lava Tower", "hot and high", "Mira");
    WriteOwnLevel("Lava Tower", levelText);
    BuildSignedInScene();
    ASSERT_TRUE(Upload("Lava Tower"));
    EXPECT_TRUE(uploaded_->activeSelf());
    EXPECT_FALSE(failed_->activeSelf());
    // The notice is still there after 0.9 s and gone after 1.1 s, so it lasts about one second.
    world_.StepSeconds(0.9);
    EXPECT_TRUE(uploaded_->activeSelf());
    world_.StepSeconds(0.2);
    EXPECT_FALSE(uploaded_->activeSelf());

    const std::vector<protocol::ContentItem> levels = Items(service_->tagIds().level);
    const std::vector<protocol::ContentItem> infos = Items(service_->tagIds().levelInfo);
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(infos.size(), 1u);
    for (const protocol::ContentItem& item : {levels[0], infos[0]}) {
        EXPECT_EQ(item.name, "Lava Tower");
        EXPECT_EQ(item.description, "hot and high");
        EXPECT_EQ(item.customId, "Lava Tower");
        EXPECT_TRUE(item.isPublic);
        EXPECT_EQ(item.creatorAccountId, service_->PlayerId());
        // With a single tag each, neither item turns up in the listing of the other kind.
        EXPECT_EQ(item.tagIds.size(), 1u);
    }
    EXPECT_EQ(Data(levels[0]), levelText);  // byte for byte, the mark included

    const std::string infoText = Data(infos[0]);
    // The info file on disk and the data of the info item are the same text.
    EXPECT_EQ(infoText, InfoFile("Lava Tower"));
    const LevelInfo info = ReadLevelInfoJson(infoText);
    EXPECT_EQ(info.name, "Lava Tower");
    EXPECT_EQ(info.username, "Mira");
    EXPECT_EQ(info.comment, "hot and high");
    EXPECT_EQ(info.Difficulty, 4);  // from the level file, not the 9 passed to the upload
    EXPECT_EQ(info.music, "Pulse");
    EXPECT_EQ(info.endPos, 42.0f);
    EXPECT_EQ(info.nameOfUploader, "");
    // The info record carries the identifier of the level item, so the level item has to be
    // created before the record can be written.
    EXPECT_EQ(info.levelContentID, levels[0].id);

    EXPECT_TRUE(Log::Contains(LogLevel::Info,
                              "Created content: " + levels[0].id + " and it's info thingy: " + infos[0].id));
}

TEST_F(CloudUpload, UploadingAgainCreatesANewPairAndTheInfoFileHoldsTheLatest) {
    UseServer();
    // The file is called "Mine" while the record inside has another name. The info record must
    // take the name passed to the upload, as checked below.
    WriteOwnLevel("Mine", LevelFileText("Someone Else's Name", ""));  // the record's own name differs
    BuildSignedInScene();
    ASSERT_TRUE(Upload("Mine"));
    ASSERT_TRUE(Upload("Mine"));

    const std::vector<protocol::ContentItem> levels = Items(service_->tagIds().level);
    const std::vector<protocol::ContentItem> infos = Items(service_->tagIds().levelInfo);
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_NE(levels[0].id, levels[1].id);
    EXPECT_EQ(levels[0].description, "");
    EXPECT_EQ(infos[0].description, "");
    const LevelInfo latest = ReadLevelInfoJson(InfoFile("Mine"));
    // levels[0] is the second upload, so the file was overwritten by it.
    EXPECT_EQ(latest.levelContentID, levels[0].id);  // newest first
    EXPECT_EQ(latest.name, "Mine");
    // The older info item still points to the older level item: a new upload leaves the earlier
    // pair as it was.
    EXPECT_EQ(ReadLevelInfoJson(Data(infos[1])).levelContentID, levels[1].id);
    EXPECT_EQ(Log::Count("Created content: "), 2u);
}

TEST_F(CloudUpload, AMissingLevelFileMakesNoServiceCall) {
    MemoryContentService& memory = UseMemory();
    BuildSignedInScene();
    ASSERT_TRUE(Upload("Nowhere"));
    // The count covers creations alone, since the sign-in at the scene start has already used the
    // service.
    EXPECT_EQ(memory.CallCount(MemoryContentService::Operation::CreateContentItem), 0u);
    EXPECT_FALSE(std::filesystem::exists(LevelStore::LevelFilePath(LevelStore::InfoSaveFolder(), "Nowhere")));
    ExpectFailedUpload("cannot open");
}

TEST_F(CloudUpload, ALevelFileThatDoesNotParseMakesNoServiceCall) {
    MemoryContentService& memory = UseMemory();
    // The text breaks off after the colon, so it is not valid JSON.
    WriteOwnLevel("Broken", "{\"name\": ");
    BuildSignedInScene();
    ASSERT_TRUE(Upload("Broken"));
    EXPECT_EQ(memory.CallCount(MemoryContentService::Operation::CreateContentItem), 0u);
    // Matches the class name in the logged error and not the wording of the parser.
    ExpectFailedUpload("TestCloudUGC");
}

// One way for the service to turn an upload down: the options the server starts with, whether it
// is killed before the upload, and the error code expected in the log.
struct Refusal {
    const char* name;
    std::vector<std::string> serverOptions;
    bool stopServer;
    const char* code;
};

class RefusedUpload : public CloudUpload, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedUpload, LogsTheErrorShowsTheNoticeAndUnblocksTheScreen) {
    UseServer(GetParam().serverOptions);
    // The comment becomes the item's description. Its 39 characters exceed the 10 allowed in the
    // Invalid422 case.
    WriteOwnLevel("Lava Tower", LevelFileText("Lava Tower", "a comment longer than the service takes"));
    BuildSignedInScene();
    // Killed after the sign-in, so it is the upload that meets the dead service.
    if (GetParam().stopServer) server_->Kill();
    ASSERT_TRUE(Upload("Lava Tower"));
    ExpectFailedUpload(std::string("Content service error ") + GetParam().code);
    // A killed server cannot answer a listing, so the check that nothing was stored is left out
    // for it.
    if (!GetParam().stopServer) {
        EXPECT_EQ(Await(world_, service_->ListContentItems()).total, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedUpload,
    ::testing::Values(Refusal{"StoppedServer", {}, true, "network"},
                      Refusal{"TooLarge413", {"--max-data-bytes", "200"}, false, "payload_too_large"},
                      Refusal{"Invalid422", {"--max-description-chars", "10"}, false, "invalid_content"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(CloudUpload, ARefusedInfoItemLeavesTheLevelItemAndTheInfoFile) {
    MemoryContentService& memory = UseMemory();
    // Compares the whole tag list with the info tag, so the level item created first goes through
    // and the second creation is refused.
    memory.FailWhen([&](const MemoryContentService::Call& call) -> std::optional<ServiceError> {
        if (call.operation == MemoryContentService::Operation::CreateContentItem &&
            call.created.tagIds == std::vector<std::string>{memory.tagIds().levelInfo})
            return ServiceError("invalid_content", "refused for the test", 422);
        return std::nullopt;
    });
    WriteOwnLevel("Half", LevelFileText("Half"));
    BuildSignedInScene();
    ASSERT_TRUE(Upload("Half"));
    ExpectFailedUpload("refused for the test");
    EXPECT_EQ(memory.store().itemCount(), 1u);  // the level item, which no list shows
    // The info file is written before its upload, so it exists although the service refused the
    // item.
    EXPECT_FALSE(InfoFile("Half").empty());
}

TEST_F(CloudUpload, AnUploadStartedWhileTheSignInIsUnderWayGoesThrough) {
    MemoryContentService& memory = UseMemory();
    // Five frames of latency outlast the single frame of BuildScene, so the sign-in is still open
    // when the upload starts.
    memory.SetLatencyFrames(5);
    WriteOwnLevel("Early", LevelFileText("Early"));
    BuildScene();
    EXPECT_FALSE(Log::Contains("Signed In: "));
    ASSERT_TRUE(Upload("Early"));
    EXPECT_TRUE(Log::Contains("Signed In: "));
    EXPECT_TRUE(Log::Contains("Created content: "));
    // The level item and the info item: the upload waited for the sign-in and lost neither.
    EXPECT_EQ(memory.store().itemCount(), 2u);
}

TEST_F(CloudUpload, DiagnosticsWriteTheServiceContentsToTheLog) {
    UseServer();
    WriteOwnLevel("Lava Tower", LevelFileText("Lava Tower", "hot and high"));
    BuildSignedInScene();
    ASSERT_TRUE(Upload("Lava Tower"));
    // at() throws on an empty list, where operator[] would be undefined.
    const protocol::ContentItem level = Items(service_->tagIds().level).at(0);
    const protocol::ContentItem info = Items(service_->tagIds().levelInfo).at(0);
    // The diagnostics return before their answers are in, so this steps frames until the line
    // appears or the time is up.
    const auto logged = [&](const std::string& line) {
        return StepUntil(world_, [&] { return Log::Contains(line); });
    };

    cloud_->FindContents();
    EXPECT_TRUE(logged(info.id + " Lava Tower hot and high"));
    EXPECT_TRUE(logged(level.id + " Lava Tower hot and high"));

    cloud_->DownloadContent(info.id);
    EXPECT_TRUE(logged("Level Text: " + InfoFile("Lava Tower")));
    cloud_->DownloadContent("00000000-0000-4000-8000-000000000000");
    EXPECT_TRUE(logged("Content service error not_found"));

    // Fetched before the log is cleared, so the line found later can come only from a call made
    // after the clearing.
    const std::string levelLine = "Level Text: " + Data(level);
    Log::ClearEntries();
    cloud_->SubscribeContent(level.id);
    bool subscribed = false;  // the subscription's request and this check may travel side by side
    // Each round is a full request, which gives the subscription time to arrive; after 100 rounds
    // the test fails instead of waiting on.
    for (int i = 0; i < 100 && !subscribed; ++i)
        subscribed = Await(world_, service_->GetContentItem(level.id, false)).isSubscribed;
    ASSERT_TRUE(subscribed);
    cloud_->DownloadSubscribedContent();
    EXPECT_TRUE(logged(levelLine));

    cloud_->GetTagList();
    EXPECT_TRUE(logged("level ||| " + service_->tagIds().level));
    EXPECT_TRUE(logged("level-info ||| " + service_->tagIds().levelInfo));
    cloud_->ShowContents();
}

}  // namespace
}  // namespace vantorra::online::testing
