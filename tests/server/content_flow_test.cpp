// The service as the game uses it, over real HTTP, against SQLite and PostgreSQL.

#include <algorithm>
#include <fstream>
#include <set>

#include "online/level_info.h"
#include "server_fixture.h"

namespace vantorra::server::testing {
namespace {

// Held as std::string so that the tests can join them into query strings with +.
const std::string kLevelTag(protocol::kDefaultLevelTagId);
const std::string kInfoTag(protocol::kDefaultLevelInfoTagId);

class ContentApi : public ServerTest {};

// Keeps the order of the page, so comparing two lists of identifiers checks the order as well as
// the content.
std::vector<std::string> Ids(const protocol::ContentPage& page) {
    std::vector<std::string> ids;
    for (const protocol::ContentItem& item : page.results) ids.push_back(item.id);
    return ids;
}

// Sign in, upload a level as a level item plus an info item, find it, subscribe, download,
// and remove it again: every call of the game's online lists, in their order.
TEST_P(ContentApi, GameFlowFromUploadToRemoval) {
    const int port = Start();
    Player maker(port);
    maker.SignIn();
    Player player(port);
    player.SignIn();
    // Two sign-ins without a kept token must give two players; the checks on ownership and
    // subscriptions below mean nothing otherwise.
    ASSERT_NE(maker.id(), player.id());

    // Upload: the level file byte for byte, then the info record pointing at it.
    const std::string levelText = LevelFileText("Lava Tower", "hot and high");
    const protocol::ContentItem level = maker.Create(Upload()
                                                         .Name("Lava Tower")
                                                         .Description("hot and high")
                                                         .CustomId("Lava Tower")
                                                         .Tags({kLevelTag})
                                                         .Data(levelText));
    ASSERT_FALSE(level.id.empty());
    EXPECT_EQ(level.creatorAccountId, maker.id());
    EXPECT_EQ(level.customId, "Lava Tower");
    EXPECT_TRUE(level.isPublic);
    EXPECT_EQ(level.tagIds, std::vector<std::string>{kLevelTag});
    // The clock decides the value, so only its shape is checked: 24 characters, ending in Z for
    // UTC.
    EXPECT_EQ(level.createdAt.size(), std::string("2024-05-01T12:34:56.789Z").size());
    EXPECT_EQ(level.createdAt.back(), 'Z');
    // The info record holds the level item's identifier, which is known only from the server's
    // answer. That is why the level has to be uploaded first.
    const std::string infoText = LevelInfoText("Lava Tower", level.id);
    const protocol::ContentItem info = maker.Create(Upload()
                                                        .Name("Lava Tower")
                                                        .Description("hot and high")
                                                        .CustomId("Lava Tower")
                                                        .Tags({kInfoTag})
                                                        .Data(infoText));

    // The online search lists info items only, with the creator's account for "my uploads".
    const protocol::ContentPage found = player.List("offset=0&limit=15&tags=" + kInfoTag);
    // Both items share their name, description and custom identifier, so the tag is what keeps the
    // level item out of this result.
    ASSERT_EQ(Ids(found), std::vector<std::string>{info.id});
    EXPECT_EQ(found.total, 1);
    EXPECT_EQ(found.results[0].creatorAccountId, maker.id());
    EXPECT_FALSE(found.results[0].isSubscribed);
    EXPECT_FALSE(found.results[0].statistics.has_value());

    // The fresh copy with statistics, then the info record, then the level item it names.
    const protocol::ContentItem fresh = player.Item(info.id, true);
    // An ASSERT, because the next line dereferences both optionals.
    ASSERT_TRUE(fresh.statistics && fresh.statistics->subscriptionCount);
    EXPECT_EQ(fresh.statistics->subscriptionCount->allTime, 0);
    httplib::Result infoData = player.Get("/v1/content/" + info.id + "/data");
    ASSERT_TRUE(infoData);
    ASSERT_EQ(infoData->status, 200);
    EXPECT_EQ(infoData->body, infoText);
    // From here the test follows the identifier found in the downloaded record, as a player who
    // never saw the upload would have to.
    const LevelInfo record = ReadLevelInfoJson(infoData->body);
    EXPECT_EQ(record.levelContentID, level.id);
    const protocol::ContentItem levelItem = player.Item(record.levelContentID, false);
    EXPECT_EQ(levelItem.name, "Lava Tower");
    httplib::Result levelData = player.Get("/v1/content/" + levelItem.id + "/data");
    ASSERT_TRUE(levelData);
    ASSERT_EQ(levelData->status, 200);
    EXPECT_EQ(levelData->body, levelText);
    EXPECT_FALSE(levelData->get_header_value("ETag").empty());

    // Subscribe: the flag and the count follow, for this player only.
    httplib::Result subscribed = player.Put("/v1/content/" + info.id + "/subscription");
    ASSERT_TRUE(subscribed);
    EXPECT_EQ(subscribed->status, 204);
    const protocol::ContentItem afterSubscribe = player.Item(info.id, true);
    EXPECT_TRUE(afterSubscribe.isSubscribed);
    EXPECT_EQ(afterSubscribe.statistics->subscriptionCount->allTime, 1);
    // The same item listed for two callers differs in isSubscribed: the flag belongs to the
    // caller, not to the item.
    EXPECT_TRUE(player.List("tags=" + kInfoTag).results.at(0).isSubscribed);
    EXPECT_FALSE(maker.List("tags=" + kInfoTag).results.at(0).isSubscribed);
    httplib::Result subscriptions = player.Get("/v1/subscriptions");
    ASSERT_TRUE(subscriptions);
    const std::vector<protocol::Subscription> mine = protocol::ReadSubscriptions(subscriptions->body);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].content.id, info.id);
    EXPECT_TRUE(mine[0].content.isSubscribed);

    // "My uploads": the maker removes both items; they are gone for everyone.
    for (const std::string& id : {level.id, info.id}) {
        httplib::Result removed = maker.Delete("/v1/content/" + id);
        ASSERT_TRUE(removed);
        EXPECT_EQ(removed->status, 204);
        // Asked by the other player, who is still subscribed to the info item at this point. The
        // removal must not depend on who asks or on open subscriptions.
        httplib::Result gone = player.Get("/v1/content/" + id);
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->status, 404);
        EXPECT_EQ(ErrorCode(gone), "not_found");
    }
    EXPECT_TRUE(player.List("").results.empty());
    // The player never unsubscribed, so the subscription has to disappear together with its item.
    EXPECT_TRUE(protocol::ReadSubscriptions(player.Get("/v1/subscriptions")->body).empty());
}

// Pages in the service's order (newest first) with the game's growing limits; public items
// plus the caller's own private ones, and a total to match.
TEST_P(ContentApi, PagesAreNewestFirstAndCountWhatTheCallerMaySee) {
    const int port = Start();
    Player maker(port);
    maker.SignIn();
    Player other(port);
    other.SignIn();
    std::vector<std::string> newestFirst;
    // With 23 items, pages of 10 hold 10, 10 and 3, so the last page is a partial one. Each new
    // identifier goes to the front, which builds the expected newest-first list; the order must
    // hold even for uploads that follow each other at once.
    for (int i = 0; i < 23; ++i) {
        const std::string name = "Level " + std::to_string(i);
        newestFirst.insert(
            newestFirst.begin(),
            maker.Create(Upload().Name(name).Tags({kInfoTag}).Data(LevelInfoText(name, "x"))).id);
    }
    // The private item is the newest with this tag. If it leaked to the other player, it would
    // head the first page, shift each later item by one and raise the total from 23 to 24.
    const std::string secret =
        maker
            .Create(
                Upload().Name("Secret").IsPublic("false").Tags({kInfoTag}).Data(LevelInfoText("Secret", "x")))
            .id;
    // Has no tag, so it must stay out of the tagged listings but count in the unfiltered one.
    other.Create(Upload().Name("Untagged"));

    std::vector<std::string> seen;
    for (int page = 0; page < 3; ++page) {
        const protocol::ContentPage listed =
            other.List("offset=" + std::to_string(page * 10) + "&limit=10&tags=" + kInfoTag);
        EXPECT_EQ(listed.offset, page * 10);
        EXPECT_EQ(listed.limit, 10);
        // The total counts the matches on all pages, so it stays 23 even on the last page with its
        // 3 items.
        EXPECT_EQ(listed.total, 23);
        const std::vector<std::string> ids = Ids(listed);
        seen.insert(seen.end(), ids.begin(), ids.end());
    }
    // The joined pages equal the whole list, so no item is repeated or dropped at a page edge.
    EXPECT_EQ(seen, newestFirst);

    // Page 1 of the online search: offset 15, limit 30.
    const protocol::ContentPage second = other.List("offset=15&limit=30&tags=" + kInfoTag);
    // Skipping 15 of 23 leaves 8 items, fewer than the limit of 30, and the page simply ends
    // there.
    EXPECT_EQ(Ids(second), std::vector<std::string>(newestFirst.begin() + 15, newestFirst.end()));

    // The creator also sees the private item; nobody else does, not even by its identifier.
    const protocol::ContentPage own = maker.List("limit=100&tags=" + kInfoTag);
    // The 23 public items plus the private one.
    EXPECT_EQ(own.total, 24);
    EXPECT_EQ(own.results.front().id, secret);
    // The answer is 404 and not 403, so it does not tell the caller that the identifier exists.
    // The data and subscription paths must answer the same way.
    EXPECT_EQ(other.Get("/v1/content/" + secret)->status, 404);
    EXPECT_EQ(other.Get("/v1/content/" + secret + "/data")->status, 404);
    EXPECT_EQ(other.Put("/v1/content/" + secret + "/subscription")->status, 404);

    // Default listing: every tag, 20 items, totals without a tag filter and with two tags.
    const protocol::ContentPage all = other.List("");
    EXPECT_EQ(all.limit, 20);
    EXPECT_EQ(all.results.size(), 20u);
    // For this caller: 23 public info items plus the untagged one. The maker's private item is not
    // counted.
    EXPECT_EQ(all.total, 24);
    // An item must carry both tags to match. None here has the level tag, so the result is 0,
    // where matching either tag would give 23.
    EXPECT_EQ(other.List("tags=" + kInfoTag + "," + kLevelTag).total, 0);
    // An offset past the end gives an empty page, not an error.
    EXPECT_EQ(other.List("offset=500").results.size(), 0u);
}

// Each of the four items covers one difficulty: a word in the name, the same word in a
// description, punctuation with operator words, and a letter outside ASCII. The same expectations
// hold for both databases, whose full-text engines have different query syntax.
TEST_P(ContentApi, SearchMatchesWordsOfNameAndDescription) {
    const int port = Start();
    Player maker(port);
    maker.SignIn();
    const std::string tower = maker.Create(Upload().Name("Lava Tower").Description("climb fast")).id;
    const std::string cave = maker.Create(Upload().Name("Ice Cave").Description("frozen lava below")).id;
    const std::string quote =
        maker.Create(Upload().Name("O'Brien's \"run\"").Description("100% NEAR AND")).id;
    const std::string umlaut = maker.Create(Upload().Name("Über Sprung").Description("")).id;
    // The text is percent-encoded so that characters such as & and % reach the service as part of
    // the search. The results are sorted because the order of matches is not what this test is
    // about.
    const auto search = [&](const std::string& text) {
        std::vector<std::string> ids = Ids(maker.List("search=" + httplib::detail::encode_query_param(text)));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto sorted = [](std::vector<std::string> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Found in the name of one item and in the description of the other, whatever the case of the
    // letters.
    EXPECT_EQ(search("lava"), sorted({tower, cave}));
    // Each word has to match: the tower item has "lava" but not "frozen", so it drops out.
    EXPECT_EQ(search("LAVA frozen"), sorted({cave}));
    // The start of a word is enough: "tow" finds "Tower".
    EXPECT_EQ(search("tow"), sorted({tower}));
    EXPECT_EQ(search("climb"), sorted({tower}));
    EXPECT_EQ(search("o'brien"), sorted({quote}));
    EXPECT_EQ(search("Über"), sorted({umlaut}));
    // NEAR and AND are operators in full-text queries; here they must be found as plain words of
    // the description.
    EXPECT_EQ(search("near and"), sorted({quote}));
    EXPECT_TRUE(search("volcano").empty());
    // Query syntax of either engine is only ever text to match.
    for (const std::string hostile : {"' OR 1=1 --", "\"); DROP TABLE items; --", "lava*", "lava OR ice",
                                      "NOT lava", "a & b | !c", "name:lava", "(lava", "%", "_", "\\", "''"}) {
        httplib::Result result =
            maker.Get("/v1/content?search=" + httplib::detail::encode_query_param(hostile));
        ASSERT_TRUE(result);
        // Only the status is checked, since some of these texts do match items. An engine that
        // took one for syntax could report an error, which would show up as another status.
        EXPECT_EQ(result->status, 200) << hostile << ": " << result->body;
    }
    // Read as an operator, OR would find both the tower and the cave. As a word it has to match
    // too, and neither item has a word that starts with "or".
    EXPECT_TRUE(search("lava OR ice").empty());
    // Only punctuation holds no word: no filter at all.
    EXPECT_EQ(search("%%").size(), 4u);
    // All four items are still there after the texts above, the DROP TABLE one included.
    EXPECT_EQ(maker.List("").total, 4);
}

TEST_P(ContentApi, OnlyTheCreatorDeletes) {
    const int port = Start();
    Player maker(port);
    maker.SignIn();
    Player other(port);
    other.SignIn();
    const std::string shared = maker.Create(Upload().Name("Shared")).id;
    const std::string hidden = maker.Create(Upload().Name("Hidden").IsPublic("false")).id;

    // The other player can see the shared item, so the refusal may say 403. The hidden item below
    // answers 404, exactly like an identifier that does not exist.
    httplib::Result refused = other.Delete("/v1/content/" + shared);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(ErrorCode(refused), "forbidden");
    EXPECT_EQ(other.Delete("/v1/content/" + hidden)->status, 404);
    EXPECT_EQ(other.Delete("/v1/content/no-such-item")->status, 404);
    // The refused deletion must have left the item in place.
    EXPECT_EQ(other.Item(shared, false).name, "Shared");

    EXPECT_EQ(maker.Delete("/v1/content/" + shared)->status, 204);
    // Deleting twice is not idempotent in its status: the second call finds nothing and gets 404,
    // unlike dropping a subscription twice.
    EXPECT_EQ(maker.Delete("/v1/content/" + shared)->status, 404);
    // The maker still has the hidden item, which the other player's total leaves out.
    EXPECT_EQ(maker.List("").total, 1);
    EXPECT_EQ(other.List("").total, 0);
}

// The all-time count counts players who ever subscribed: repeating or dropping a subscription
// does not change it.
TEST_P(ContentApi, SubscriptionsAreIdempotentAndCountedOncePerPlayer) {
    const int port = Start();
    Player maker(port);
    maker.SignIn();
    Player first(port);
    first.SignIn();
    Player second(port);
    second.SignIn();
    const std::string id = maker.Create(Upload().Name("Popular")).id;
    const std::string path = "/v1/content/" + id + "/subscription";

    EXPECT_EQ(first.Put(path)->status, 204);
    EXPECT_EQ(first.Put(path)->status, 204);
    EXPECT_EQ(first.Item(id, true).statistics->subscriptionCount->allTime, 1);
    EXPECT_EQ(first.Delete(path)->status, 204);
    // Dropping a subscription that is already gone succeeds as well, so a client can repeat the
    // call after a lost answer.
    EXPECT_EQ(first.Delete(path)->status, 204);
    const protocol::ContentItem dropped = first.Item(id, true);
    EXPECT_FALSE(dropped.isSubscribed);
    // The flag follows the current state, while the all-time count stays at 1 after the
    // subscription is dropped.
    EXPECT_EQ(dropped.statistics->subscriptionCount->allTime, 1);
    EXPECT_TRUE(protocol::ReadSubscriptions(first.Get("/v1/subscriptions")->body).empty());
    EXPECT_EQ(first.Put(path)->status, 204);
    EXPECT_EQ(second.Put(path)->status, 204);
    // The first player subscribed, dropped and subscribed again, and the second subscribed once: 2
    // players. Counting each new subscription would give 3.
    EXPECT_EQ(maker.Item(id, true).statistics->subscriptionCount->allTime, 2);
    EXPECT_FALSE(maker.Item(id, false).isSubscribed);
    EXPECT_EQ(first.Put("/v1/content/no-such-item/subscription")->status, 404);
}

TEST_P(ContentApi, DownloadCarriesAnEtagForRevalidation) {
    const int port = Start();
    Player maker(port);
    maker.SignIn();
    // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once: 0, 7, 14
    // and so on. Zero bytes, line breaks and bytes that are not valid UTF-8 thus pass through the
    // upload, the database and the download. The item has no level tag, so the data need not be a
    // level file.
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    const std::string id = maker.Create(Upload().Name("Binary").Data(bytes)).id;
    httplib::Result first = maker.Get("/v1/content/" + id + "/data");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->body, bytes);
    const std::string etag = first->get_header_value("ETag");
    // The length includes the two double quotes that belong to an ETag, which leaves 64 characters
    // between them. The value goes back in If-None-Match just as it came.
    ASSERT_EQ(etag.size(), 66u);

    // The requests with an extra header go through the player's HTTP client directly, so the token
    // has to be added by hand.
    httplib::Headers headers = {{"Authorization", "Bearer " + maker.token()}, {"If-None-Match", etag}};
    httplib::Result unchanged = maker.http().Get(("/v1/content/" + id + "/data").c_str(), headers);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());
    headers = {{"Authorization", "Bearer " + maker.token()}, {"If-None-Match", "\"something-else\""}};
    httplib::Result changed = maker.http().Get(("/v1/content/" + id + "/data").c_str(), headers);
    ASSERT_TRUE(changed);
    // A tag that does not match gets the full answer again, with the same bytes.
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, bytes);
}

// A device that kept its token is the same player after a restart of game and server, and the
// token itself is nowhere in the database.
TEST_P(ContentApi, KeptTokenSignsInTheSamePlayerAndIsStoredOnlyHashed) {
    // Declared outside the block because they must outlive the first player and its connection.
    std::string token;
    std::string playerId;
    std::string itemId;
    {
        const int port = Start();
        Player maker(port);
        maker.SignIn();
        token = maker.token();
        playerId = maker.id();
        EXPECT_EQ(token.size(), 64u);
        // A private item, so reading it after the restart succeeds only if the service takes the
        // token's owner for the same player.
        itemId = maker.Create(Upload().Name("Mine").IsPublic("false")).id;
    }
    // Clients close their connections first: the server waits for open keep-alive connections.
    server_.reset();
    const int port = Start();
    httplib::Client http("127.0.0.1", port);
    httplib::Result again =
        http.Post("/v1/auth/anonymous", protocol::WriteSignInRequest(token), "application/json");
    ASSERT_TRUE(again);
    ASSERT_EQ(again->status, 200);
    const protocol::SignInResult signIn = protocol::ReadSignIn(again->body);
    EXPECT_EQ(signIn.playerId, playerId);
    // The token is not replaced at sign-in, so the copy on the device stays valid.
    EXPECT_EQ(signIn.token, token);
    httplib::Result mine =
        http.Get(("/v1/content/" + itemId).c_str(), {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->status, 200);

    // Changes one character and keeps the length: a leading 'a' becomes 'b', anything else becomes
    // 'a', so the result differs from the real token in each case.
    std::string forged = token;
    forged[0] = forged[0] == 'a' ? 'b' : 'a';
    httplib::Result unknown =
        http.Post("/v1/auth/anonymous", protocol::WriteSignInRequest(forged), "application/json");
    ASSERT_TRUE(unknown);
    // An unknown token is refused; the service must not quietly create a new player for it.
    EXPECT_EQ(unknown->status, 401);
    EXPECT_EQ(ErrorCode(unknown), "unauthorized");

    // This client is still in scope, so its connection is closed by hand before the server is
    // stopped.
    http.stop();
    server_.reset();
    // The files are read after the server has stopped. Searching the raw bytes finds the token
    // wherever it was written, without knowing the tables or the file format.
    for (const std::filesystem::path& file : StorageFiles(GetParam(), dir_)) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(token), std::string::npos) << "the token is stored in clear in " << file;
    }
}

// The service keeps nothing outside its database: two servers on one database are one service
// (a player signed in at one is known to the other, and sees what was uploaded there).
TEST_P(ContentApi, TwoServersOnOneDatabaseAreOneService) {
    // Built directly instead of through Start, because this test needs two servers at once on the
    // fixture's database.
    RunningServer first(TestConfig(*database_));
    RunningServer second(TestConfig(*database_));
    Player player(first.port());
    player.SignIn();
    const std::string id =
        player.Create(Upload().Name("Shared").Tags({kLevelTag}).Data(LevelFileText("Shared"))).id;
    Player same(second.port());
    // Signs in through the client itself, with the token issued by the first server. The second
    // Player object therefore holds no token, and its later calls pass the header explicitly.
    httplib::Result signIn = same.http().Post(
        "/v1/auth/anonymous", protocol::WriteSignInRequest(player.token()), "application/json");
    ASSERT_TRUE(signIn);
    ASSERT_EQ(signIn->status, 200);
    EXPECT_EQ(protocol::ReadSignIn(signIn->body).playerId, player.id());
    httplib::Headers auth = {{"Authorization", "Bearer " + player.token()}};
    httplib::Result subscribe =
        same.http().Put(("/v1/content/" + id + "/subscription").c_str(), auth, "", "text/plain");
    ASSERT_TRUE(subscribe);
    EXPECT_EQ(subscribe->status, 204);
    // Written through the second server and read through the first. A subscription state cached
    // inside one process would fail here.
    EXPECT_TRUE(player.Item(id, false).isSubscribed);
    httplib::Result removed = same.http().Delete(("/v1/content/" + id).c_str(), auth);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, 204);
    EXPECT_EQ(player.Get("/v1/content/" + id)->status, 404);
    player.http().stop();
    same.http().stop();
}

TEST_P(ContentApi, TagsComeFromTheConfiguration) {
    ServerConfig config = TestConfig(*database_);
    // Only the level tag is changed. The info tag keeps its default, which the check below relies
    // on.
    config.levelTagId = "11111111-2222-3333-4444-555555555555";
    const int port = Start(config);
    Player player(port);
    player.SignIn();
    httplib::Result tags = player.Get("/v1/tags");
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->status, 200);
    // A set of name and identifier pairs, so the order in which the service lists its tags does
    // not matter.
    std::set<std::pair<std::string, std::string>> listed;
    for (const protocol::Tag& tag : protocol::ReadTags(tags->body)) listed.insert({tag.name, tag.id});
    EXPECT_TRUE(listed.count({"level", config.levelTagId}));
    EXPECT_TRUE(listed.count({"level-info", kInfoTag}));
    // The configured identifier is the one that demands a level file.
    EXPECT_EQ(player.Send(Upload().Name("Bad").Tags({config.levelTagId}).Data("not a level"))->status, 422);
}

// Runs each test above once per database, with the same expectations for both.
INSTANTIATE_TEST_SUITE_P(Stores, ContentApi, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

}  // namespace
}  // namespace vantorra::server::testing
