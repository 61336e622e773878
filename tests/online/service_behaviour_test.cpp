// The service's behaviour as the game sees it through ContentService, once against the real
// content server over HTTP and once against the in-memory service: both must agree, so the
// tests of the online lists can run on the in-memory one.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "online/http_content_service.h"
#include "online/level_info.h"
#include "online/memory_content_service.h"
#include "online/search_listing.h"
#include "online_test_support.h"

namespace vantorra::online::testing {
namespace {

// Runs each parameterised test once per Backend value, with the fixture hiding which
// implementation of ContentService is behind the clients. SetUp prepares the shared server or
// store first, because the clients made later by NewClient and NewPlayer connect to it. Operations
// return an Async that completes while its client is polled, so the tests pass results through
// Wait or Refusal, which poll until the answer is there. The range test near the end stands
// outside the fixture and polls a memory client by hand, because it checks what happens between
// two polls.
enum class Backend { Memory, Http };

// Both backends get this same limit in SetUp, so an upload of kMaxDataBytes + 1 = 65537 bytes has
// to be refused by either of them.
constexpr std::size_t kMaxDataBytes = 64 * 1024;

// Holds one service for the test and any number of clients on it. The clients are separate
// players, yet they see each other's public items because they share the server or the store.
class ServiceBehaviour : public ::testing::TestWithParam<Backend> {
   protected:
    void SetUp() override {
        if (GetParam() == Backend::Http) {
            // One player uploads 421 items in a row in the search page test, so both rates are
            // passed as 0 to keep request limits out of these tests.
            server_ = std::make_unique<ServerProcess>(
                serverFolder_.path(),
                std::vector<std::string>{"--max-data-bytes", std::to_string(kMaxDataBytes),
                                         "--rate-per-player", "0", "--rate-per-address", "0"});
        } else {
            // One store serves every memory client of the test, which is what makes an item of one
            // player visible to another.
            store_ = std::make_shared<MemoryContentStore>();
            store_->limits.maxDataBytes = kMaxDataBytes;
        }
    }

    // Polls all clients rather than just the one being waited for, so calls under way in other
    // players move on as well. TickUntil gives up after its default of 10 s of real time.
    bool PollUntilDone(const std::function<bool()>& done) {
        return TickUntil(done, [&] {
            for (const auto& client : clients_) client->Poll();
        });
    }
    // Returns the result by value, since a plain auto return type drops references; the caller may
    // therefore pass a temporary Async. A refused operation leaves through Get as an exception and
    // fails the test.
    template <class T>
    auto Wait(const engine::Async<T>& async) {
        EXPECT_TRUE(PollUntilDone([&] { return async.done(); })) << "no answer in time";
        return async.Get();
    }
    // The refusal an operation ended with.
    template <class T>
    ServiceError Refusal(const engine::Async<T>& async) {
        // If the operation succeeds instead, RefusalOf records a failure and returns an error with
        // an empty code, so the caller's comparison of the code fails too.
        EXPECT_TRUE(PollUntilDone([&] { return async.done(); })) << "no answer in time";
        return RefusalOf(async);
    }

    // A new player of the service, not signed in.
    ContentService& NewClient() {
        if (GetParam() == Backend::Memory) {
            clients_.push_back(std::make_unique<MemoryContentService>(store_));
        } else {
            // The session file lies in the folder given to Config, so a folder per client keeps
            // the players apart. It is added before the client, whose configuration takes the path
            // from back().
            sessionFolders_.push_back(std::make_unique<TempDir>());
            clients_.push_back(
                std::make_unique<HttpContentService>(server_->Config(sessionFolders_.back()->path())));
        }
        // The reference stays valid when later clients make the vector grow: the vector moves its
        // unique_ptrs, not the clients they point to.
        return *clients_.back();
    }
    // Waits for the sign-in to end, so PlayerId can be compared right after this returns.
    ContentService& NewPlayer() {
        ContentService& client = NewClient();
        Wait(client.SignInAnonymously());
        return client;
    }

    // Uses the name as customId too, and waits for the answer, so items are created in the order
    // of the calls. The newest-first expectations of the listing tests rest on that order. The
    // local stream outlives the wait.
    protocol::ContentItem Create(ContentService& player, const std::string& name,
                                 const std::string& description = "", std::vector<std::string> tags = {},
                                 std::string data = "bytes", bool isPublic = true) {
        NewContentItem item;
        item.name = name;
        item.description = description;
        item.customId = name;
        item.isPublic = isPublic;
        item.tagIds = std::move(tags);
        std::istringstream stream(std::move(data));
        return Wait(player.CreateContentItem(item, stream));
    }
    // Keeps the order of the answer, so a comparison with a list of names checks the sorting as
    // well as the selection.
    std::vector<std::string> Names(ContentService& player, const ListContentOptions& options) {
        std::vector<std::string> names;
        // The page returned by Wait is a temporary; binding the loop to its results member keeps
        // the whole page alive until the loop ends.
        for (const protocol::ContentItem& item : Wait(player.ListContentItems(options)).results)
            names.push_back(item.name);
        return names;
    }

    const ContentTagIds tags_{};
    TestDataFolder data_;
    TempDir serverFolder_;
    std::unique_ptr<ServerProcess> server_;
    std::shared_ptr<MemoryContentStore> store_;
    std::vector<std::unique_ptr<TempDir>> sessionFolders_;
    // Declared last and so destroyed first: the clients go before the session folders, the store
    // and the server that they use.
    std::vector<std::unique_ptr<ContentService>> clients_;
};

TEST_P(ServiceBehaviour, CreatedItemReadsBackWithItsDataAndStatistics) {
    ContentService& player = NewPlayer();
    const std::string level = LevelFileText("Lava Tower", "hot and high");
    const protocol::ContentItem created = Create(player, "Lava Tower", "hot and high", {tags_.level}, level);

    // A UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(created.id.size(), 36u);
    EXPECT_EQ(created.name, "Lava Tower");
    EXPECT_EQ(created.description, "hot and high");
    EXPECT_EQ(created.customId, "Lava Tower");
    EXPECT_EQ(created.creatorAccountId, player.PlayerId());
    EXPECT_TRUE(created.isPublic);
    EXPECT_EQ(created.tagIds, std::vector<std::string>{tags_.level});
    // Must be an ASSERT, because back() on an empty string in the next check would be undefined.
    ASSERT_EQ(created.createdAt.size(), 24u) << created.createdAt;  // 2024-05-01T12:34:56.789Z
    EXPECT_EQ(created.createdAt.back(), 'Z');

    const protocol::ContentItem plain = Wait(player.GetContentItem(created.id, false));
    EXPECT_EQ(plain.name, created.name);
    EXPECT_EQ(plain.createdAt, created.createdAt);
    // Statistics come with an item when the second argument asks for them; here it is false, and
    // the same item is read with true below.
    EXPECT_FALSE(plain.statistics.has_value());
    EXPECT_FALSE(plain.isSubscribed);
    const protocol::ContentItem counted = Wait(player.GetContentItem(created.id, true));
    // Guards the dereference below: both the statistics and the count inside them may be absent.
    ASSERT_TRUE(counted.statistics && counted.statistics->subscriptionCount);
    EXPECT_EQ(counted.statistics->subscriptionCount->allTime, 0);

    EXPECT_EQ(Wait(player.DownloadContentData(created)), level);
}

TEST_P(ServiceBehaviour, ListingPagesNewestFirstWithTheServiceDefaults) {
    ContentService& player = NewPlayer();
    for (int i = 0; i < 5; ++i) Create(player, "Item " + std::to_string(i));

    // Without options the answer reports the limit and offset the service filled in, here 20 and
    // 0.
    const protocol::ContentPage all = Wait(player.ListContentItems());
    EXPECT_EQ(all.limit, 20);
    EXPECT_EQ(all.offset, 0);
    EXPECT_EQ(all.total, 5);
    EXPECT_EQ(Names(player, {}),
              (std::vector<std::string>{"Item 4", "Item 3", "Item 2", "Item 1", "Item 0"}));

    ListContentOptions page;
    // With the order 4, 3, 2, 1, 0, offset 1 skips "Item 4" and limit 2 takes "Item 3" and "Item
    // 2".
    page.offset = 1;
    page.limit = 2;
    EXPECT_EQ(Names(player, page), (std::vector<std::string>{"Item 3", "Item 2"}));
    // The limit is still 2 but one item is left. The total stays 5, since it counts the matching
    // items and not those on the page.
    page.offset = 4;
    const protocol::ContentPage last = Wait(player.ListContentItems(page));
    EXPECT_EQ(last.total, 5);
    ASSERT_EQ(last.results.size(), 1u);
    EXPECT_EQ(last.results[0].name, "Item 0");
    // An offset equal to the total gives an empty page and not an error.
    page.offset = 5;
    EXPECT_TRUE(Names(player, page).empty());
}

TEST_P(ServiceBehaviour, TagsAndSearchNarrowTheListing) {
    ContentService& player = NewPlayer();
    // Items with a tag need data of the matching kind, since the service refuses a tagged item
    // whose data does not parse. The untagged one can hold plain bytes.
    Create(player, "Lava Tower", "hot and high", {tags_.levelInfo}, LevelInfoTextFor("Lava Tower"));
    Create(player, "Ice Cave", "cold, deep", {tags_.levelInfo}, LevelInfoTextFor("Ice Cave"));
    Create(player, "Lava Lake", "towering flames", {tags_.level}, LevelFileText("Lava Lake"));
    Create(player, "Plain", "untagged lava");

    // An unset tags or search member means no filter of that kind. The expected names are in
    // listing order, newest first.
    struct Case {
        std::optional<std::vector<std::string>> tags;
        std::optional<std::string> search;
        std::vector<std::string> names;
    };
    // Several tags must all be on an item, so asking for both finds nothing here. Search words may
    // be spread over name and description in any order: "cold ice" finds "Ice Cave" with "cold,
    // deep", and "lava tower" finds "Lava Lake" through "towering".
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, {"Plain", "Lava Lake", "Ice Cave", "Lava Tower"}},
        {std::vector<std::string>{tags_.levelInfo}, std::nullopt, {"Ice Cave", "Lava Tower"}},
        {std::vector<std::string>{tags_.level}, std::nullopt, {"Lava Lake"}},
        {std::vector<std::string>{tags_.level, tags_.levelInfo}, std::nullopt, {}},
        {std::nullopt, "lava", {"Plain", "Lava Lake", "Lava Tower"}},
        {std::nullopt, "TOW", {"Lava Lake", "Lava Tower"}},         // start of a word, any case
        {std::nullopt, "lava tower", {"Lava Lake", "Lava Tower"}},  // every word, in name or description
        {std::nullopt, "cold ice", {"Ice Cave"}},
        {std::nullopt, "cave hot", {}},
        {std::nullopt, "lava OR ice", {}},  // no query syntax: "or" is a word like any other
        {std::nullopt, "  \"*\" -- () ", {"Plain", "Lava Lake", "Ice Cave", "Lava Tower"}},  // no word at all
        {std::vector<std::string>{tags_.levelInfo}, "lava", {"Lava Tower"}},
    };
    for (const Case& c : cases) {
        ListContentOptions options;
        options.tagIds = c.tags;
        options.search = c.search;
        EXPECT_EQ(Names(player, options), c.names) << "search \"" << c.search.value_or("") << "\"";
    }
}

// The online search lists page p of 15 entries from offset 15p with the limit 15(p + 1). The
// service answers at most 100 items a request (a larger limit is refused), so from page 6 on the
// page is listed in several requests within that maximum.
TEST_P(ServiceBehaviour, SearchPagesAreListedWithinTheServiceMaximum) {
    ContentService& player = NewPlayer();
    constexpr int kItems = 420;
    const auto name = [](int i) {
        char text[32];
        std::snprintf(text, sizeof text, "Tower %03d", i);
        return std::string(text);
    };
    // Even numbers get "lava" and odd ones "ice", so a search for "lava" matches exactly half of
    // the 420 items.
    for (int i = 0; i < kItems; ++i)
        Create(player, name(i), i % 2 == 0 ? "lava" : "ice", {tags_.levelInfo}, LevelInfoTextFor(name(i)));
    // This is the newest item and it matches "lava". If the tag filter were lost, the totals would
    // be one higher and the positions would shift by one.
    Create(player, "Level file", "lava", {tags_.level}, LevelFileText("Level file"));  // not an info item

    // Page 6 has the limit 15 * 7 = 105, over the maximum of 100. A single request is refused,
    // while ListContentRange below splits the same listing.
    EXPECT_EQ(Refusal(player.ListContentItems(SearchPageListing(6, 15, tags_, ""))).code(), "bad_request");

    struct Case {
        int page;
        std::string filter;
        int first;  // position of the page's first entry among the matching items, newest first
        int count;
        int total;
        std::vector<std::pair<int, int>> requests;  // offset and limit of each request
    };
    // Page 6 wants 105 items from offset 90, so it takes 100 and then 5. Page 20 wants 315 from
    // offset 300, of which 120 exist: the second request still asks for 100, gets 20 and ends the
    // listing. With "lava" there are 210 matches, so offset 300 lies past the end and one empty
    // answer is enough.
    const std::vector<Case> cases = {
        {0, "", 0, 15, kItems, {{0, 15}}},
        {6, "", 90, 105, kItems, {{90, 100}, {190, 5}}},
        {20, "", 300, 120, kItems, {{300, 100}, {400, 100}}},  // ends at the end of the list
        {6, " \t ", 90, 105, kItems, {{90, 100}, {190, 5}}},   // white space only: no search
        {6, "lava", 90, 105, kItems / 2, {{90, 100}, {190, 5}}},
        {20, "lava", 0, 0, kItems / 2, {{300, 100}}},
    };
    // Null for the HTTP client, which keeps no record of calls to inspect; the checks of single
    // requests are then skipped.
    auto* memory = dynamic_cast<MemoryContentService*>(&player);
    for (const Case& c : cases) {
        const std::string label = "page " + std::to_string(c.page) + " \"" + c.filter + "\"";
        // The record grows over the whole test, so the requests of this case are those after the
        // current count.
        const std::size_t callsBefore = memory ? memory->calls().size() : 0;
        const protocol::ContentPage page =
            Wait(player.ListContentRange(SearchPageListing(c.page, 15, tags_, c.filter)));
        // The joined page carries the offset and limit that were asked for, not those of its last
        // request.
        EXPECT_EQ(page.offset, 15 * c.page) << label;
        EXPECT_EQ(page.limit, 15 * (c.page + 1)) << label;
        EXPECT_EQ(page.total, c.total) << label;
        std::vector<std::string> expected;
        // The newest info item is number 419, so position k holds 419 - k. With "lava" the matches
        // are the even numbers from 418 down, so position k holds 418 - 2k: page 6 runs from k =
        // 90, "Tower 238", to k = 194, "Tower 030".
        for (int k = c.first; k < c.first + c.count; ++k)
            expected.push_back(c.filter == "lava" ? name(kItems - 2 - 2 * k) : name(kItems - 1 - k));
        std::vector<std::string> names;
        for (const protocol::ContentItem& item : page.results) names.push_back(item.name);
        EXPECT_EQ(names, expected) << label;
        if (!memory) continue;
        std::vector<std::pair<int, int>> requests;
        for (std::size_t i = callsBefore; i < memory->calls().size(); ++i) {
            const MemoryContentService::Call& call = memory->calls()[i];
            EXPECT_EQ(call.listing.tagIds, std::vector<std::string>{tags_.levelInfo}) << label;
            // An empty or blank filter must leave the search unset; of the filters used here only
            // "lava" sets it.
            EXPECT_EQ(call.listing.search.has_value(), c.filter == "lava") << label;
            // An unset offset or limit becomes -1, which matches none of the expected pairs.
            requests.emplace_back(call.listing.offset.value_or(-1), call.listing.limit.value_or(-1));
        }
        EXPECT_EQ(requests, c.requests) << label;
    }
}

TEST_P(ServiceBehaviour, PrivateItemsOfOthersDoNotExist) {
    ContentService& owner = NewPlayer();
    ContentService& other = NewPlayer();
    const protocol::ContentItem hidden = Create(owner, "Hidden", "", {}, "secret", false);
    Create(owner, "Shown");

    // The owner's own listing includes the private item, while the other player's names and total
    // leave it out.
    EXPECT_EQ(Names(owner, {}), (std::vector<std::string>{"Shown", "Hidden"}));
    EXPECT_EQ(Names(other, {}), std::vector<std::string>{"Shown"});
    EXPECT_EQ(Wait(other.ListContentItems()).total, 1);
    // The refusal is not_found and not forbidden, so the answer does not reveal that the item
    // exists.
    EXPECT_EQ(Refusal(other.GetContentItem(hidden.id, false)).code(), "not_found");
    EXPECT_EQ(Refusal(other.DownloadContentData(hidden)).code(), "not_found");
    EXPECT_EQ(Refusal(other.CreateSubscription(hidden.id)).code(), "not_found");
    // The item is still there for its owner, so the refusals above came from its visibility.
    EXPECT_EQ(Wait(owner.DownloadContentData(hidden)), "secret");
}

TEST_P(ServiceBehaviour, OnlyTheCreatorDeletesAnItem) {
    ContentService& owner = NewPlayer();
    ContentService& other = NewPlayer();
    const protocol::ContentItem shown = Create(owner, "Shown");
    const protocol::ContentItem hidden = Create(owner, "Hidden", "", {}, "bytes", false);
    Wait(other.CreateSubscription(shown.id));

    // The other player can see this item, so the refusal may say forbidden. For the hidden one
    // below it has to be not_found, as for an identifier that does not exist.
    const ServiceError forbidden = Refusal(other.DeleteContentItem(shown.id));
    EXPECT_EQ(forbidden.code(), "forbidden");
    EXPECT_EQ(forbidden.httpStatus(), 403);
    EXPECT_EQ(Refusal(other.DeleteContentItem(hidden.id)).code(), "not_found");
    EXPECT_EQ(Wait(other.ListContentItems()).total, 1);

    Wait(owner.DeleteContentItem(shown.id));
    EXPECT_EQ(Refusal(owner.GetContentItem(shown.id, false)).code(), "not_found");
    // Deleting an item a second time is an error, unlike deleting a subscription that is already
    // gone.
    EXPECT_EQ(Refusal(owner.DeleteContentItem(shown.id)).code(), "not_found");
    EXPECT_TRUE(Wait(other.ListSubscriptions()).empty());  // the subscription went with the item
    EXPECT_EQ(Names(owner, {}), std::vector<std::string>{"Hidden"});
}

TEST_P(ServiceBehaviour, SubscriptionsAreKeptPerPlayerAndCountedOnce) {
    ContentService& owner = NewPlayer();
    ContentService& fan = NewPlayer();
    const protocol::ContentItem first = Create(owner, "First");
    const protocol::ContentItem second = Create(owner, "Second");

    Wait(fan.CreateSubscription(first.id));
    Wait(fan.CreateSubscription(first.id));  // twice changes nothing
    Wait(fan.CreateSubscription(second.id));
    std::vector<std::string> subscribed;
    for (const protocol::Subscription& s : Wait(fan.ListSubscriptions()))
        subscribed.push_back(s.content.name);
    EXPECT_EQ(subscribed, (std::vector<std::string>{"Second", "First"}));
    EXPECT_TRUE(Wait(fan.GetContentItem(first.id, false)).isSubscribed);
    // isSubscribed describes the player who asks, so the same item reads differently for the fan
    // and the owner.
    EXPECT_FALSE(Wait(owner.GetContentItem(first.id, false)).isSubscribed);
    const protocol::ContentPage listed = Wait(fan.ListContentItems());
    ASSERT_EQ(listed.results.size(), 2u);
    EXPECT_TRUE(listed.results[0].isSubscribed);
    EXPECT_FALSE(listed.results[0].statistics.has_value());  // a listing carries no statistics

    // Dropping and renewing a subscription does not count twice.
    Wait(fan.DeleteSubscription(first.id));
    EXPECT_FALSE(Wait(fan.GetContentItem(first.id, false)).isSubscribed);
    Wait(fan.CreateSubscription(first.id));
    Wait(owner.CreateSubscription(first.id));
    // The fan subscribed to this item three times in all and the owner once; each player counts
    // once, which makes 2.
    EXPECT_EQ(Wait(owner.GetContentItem(first.id, true)).statistics->subscriptionCount->allTime, 2);

    Wait(fan.DeleteSubscription(second.id));
    Wait(fan.DeleteSubscription(second.id));  // not subscribed: still fine
    EXPECT_EQ(Wait(fan.ListSubscriptions()).size(), 1u);
    // A well-formed identifier that belongs to no item.
    EXPECT_EQ(Refusal(fan.CreateSubscription("00000000-0000-4000-8000-00000000dead")).code(), "not_found");
}

TEST_P(ServiceBehaviour, UploadsTheServiceCannotAcceptAreRefusedAndChangeNothing) {
    ContentService& player = NewPlayer();
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> tags;
        std::string data;
        const char* code;
        int status;
    };
    // The byte 0xff never occurs in UTF-8. The text {"name": 5} is valid JSON, but its name is a
    // number, so it is refused as a level all the same.
    const std::vector<Case> cases = {
        {"data over the limit", "Big", {}, std::string(kMaxDataBytes + 1, 'x'), "payload_too_large", 413},
        {"empty name", "", {}, "bytes", "invalid_content", 422},
        {"name too long", std::string(129, 'n'), {}, "bytes", "invalid_content", 422},
        {"unknown tag", "Tagged", {"11111111-2222-4333-8444-555555555555"}, "bytes", "invalid_content", 422},
        {"level item that is no level", "Junk", {tags_.level}, "{\"name\": 5}", "invalid_content", 422},
        {"info item that is no record", "Junk", {tags_.levelInfo}, "not json", "invalid_content", 422},
        {"level item that is not UTF-8",
         "Junk",
         {tags_.level},
         "{\"name\": \"\xff\"}",
         "invalid_content",
         422},
    };
    for (const Case& c : cases) {
        NewContentItem item;
        item.name = c.name;
        item.isPublic = true;
        item.tagIds = c.tags;
        std::istringstream stream(c.data);
        const ServiceError error = Refusal(player.CreateContentItem(item, stream));
        EXPECT_EQ(error.code(), c.code) << c.what << ": " << error.what();
        EXPECT_EQ(error.httpStatus(), c.status) << c.what;
    }
    // The same player asks, who would also see private items, so a total of 0 shows that none of
    // the refused uploads left an item behind.
    EXPECT_EQ(Wait(player.ListContentItems()).total, 0);
}

TEST_P(ServiceBehaviour, MalformedListingsAreRefused) {
    ContentService& player = NewPlayer();
    // Each case sets a single field and leaves the others to the defaults, so the refusal has one
    // cause. The limits 0 and 101 lie on both sides of the allowed range, whose maximum is 100.
    std::vector<ListContentOptions> cases(4);
    cases[0].limit = 0;
    cases[1].limit = 101;
    cases[2].offset = -1;
    cases[3].search = std::string(257, 'w');
    for (const ListContentOptions& options : cases) {
        const ServiceError error = Refusal(player.ListContentItems(options));
        EXPECT_EQ(error.code(), "bad_request") << error.what();
        EXPECT_EQ(error.httpStatus(), 400);
    }
}

TEST_P(ServiceBehaviour, TagsAreTheTwoConfiguredOnes) {
    ContentService& player = NewPlayer();
    const std::vector<protocol::Tag> tags = Wait(player.ListTags());
    // The checks below index both entries, so a wrong size has to end the test here.
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].name, "level");
    EXPECT_EQ(tags[0].id, tags_.level);
    EXPECT_EQ(tags[1].name, "level-info");
    EXPECT_EQ(tags[1].id, tags_.levelInfo);
    EXPECT_EQ(player.tagIds(), tags_);
}

TEST_P(ServiceBehaviour, ACallSignsInFirstOrWaitsForTheSignInUnderWay) {
    ContentService& newcomer = NewClient();
    EXPECT_EQ(newcomer.PlayerId(), "");
    // Nothing signed this client in; the upload does it on its own, after which PlayerId is set.
    const protocol::ContentItem created = Create(newcomer, "First upload");
    EXPECT_EQ(newcomer.PlayerId().size(), 36u);
    EXPECT_EQ(created.creatorAccountId, newcomer.PlayerId());
    EXPECT_EQ(Wait(newcomer.SignInAnonymously()), newcomer.PlayerId());

    ContentService& player = NewClient();
    // Without latency the memory service could finish the sign-in within the call, and there would
    // be no sign-in under way to wait for.
    if (auto* memory = dynamic_cast<MemoryContentService*>(&player)) memory->SetLatencyFrames(3);
    const engine::Async<std::string> signIn = player.SignInAnonymously();
    const engine::Async<protocol::ContentPage> listing =
        player.ListContentItems();  // not waiting for the sign-in
    // Neither call has been polled since it was made. The listing is waited for first, to show
    // that it gets through without the test completing the sign-in for it.
    EXPECT_FALSE(signIn.done());
    EXPECT_EQ(Wait(listing).total, 1);  // the newcomer's upload
    EXPECT_EQ(Wait(signIn), player.PlayerId());
    EXPECT_EQ(Wait(player.SignInAnonymously()), player.PlayerId());  // signed in already: the same player
}

TEST_P(ServiceBehaviour, AnIdentifierNeverReachesAnotherEndpoint) {
    ContentService& player = NewPlayer();
    Create(player, "Item");
    // Placed in a request path as they are, these would climb to another resource, add a query or
    // be cut at the fragment sign; the empty one would leave the path of the whole collection.
    for (const std::string id : {"../tags", "x/subscription", "?statistics=true", "x#y", ""}) {
        EXPECT_EQ(Refusal(player.GetContentItem(id, false)).code(), "not_found") << id;
        EXPECT_EQ(Refusal(player.DeleteContentItem(id)).code(), "not_found") << id;
    }
    // The deletes above did not touch the real item.
    EXPECT_EQ(Wait(player.ListContentItems()).total, 1);
}

// A range listing sends its next request once the one before has answered, takes an item the
// list shifted into both requests once, and fails as a whole when one request fails.
TEST(RangeListing, FollowsTheAnswersAndFailsAsAWhole) {
    auto store = std::make_shared<MemoryContentStore>();
    MemoryContentService player(store);
    for (int i = 0; i < 250; ++i) {
        std::istringstream data("bytes");
        player.CreateContentItem({"Item " + std::to_string(i), "", "", true, {}}, data);
    }
    // Positions 10 to 239 of 250 items, "Item 239" down to "Item 10". At 100 a request that means
    // offsets 10, 110 and 210 with the limits 100, 100 and 30.
    ListContentOptions wide;
    wide.offset = 10;
    wide.limit = 230;

    player.SetLatencyFrames(2);
    engine::Async<protocol::ContentPage> listing = player.ListContentRange(wide);
    // One request so far: the next waits for this answer, which takes two polls at the latency set
    // above.
    EXPECT_EQ(player.CallCount(MemoryContentService::Operation::ListContentItems), 1u);
    player.Poll();
    player.Poll();  // the first answer: the second request goes out
    EXPECT_FALSE(listing.done());
    EXPECT_EQ(player.CallCount(MemoryContentService::Operation::ListContentItems), 2u);
    {
        std::istringstream data("bytes");  // a new item shifts the rest of the list by one
        player.CreateContentItem({"Newest", "", "", true, {}}, data);
    }
    // Two requests of two frames each remain, so six polls are enough, and the bound keeps a
    // listing that never ends from hanging the test.
    for (int i = 0; i < 6 && !listing.done(); ++i) player.Poll();
    ASSERT_TRUE(listing.done());
    const protocol::ContentPage page = listing.Get();
    EXPECT_EQ(player.CallCount(MemoryContentService::Operation::ListContentItems), 3u);
    EXPECT_EQ(page.total, 251);
    // The new item arrived between the second and the third request: the third one listed
    // "Item 40" again, which is kept once.
    ASSERT_EQ(page.results.size(), 229u);
    EXPECT_EQ(page.results.front().name, "Item 239");
    EXPECT_EQ(page.results[99].name, "Item 140");
    EXPECT_EQ(page.results[100].name, "Item 139");
    EXPECT_EQ(page.results[199].name, "Item 40");
    EXPECT_EQ(page.results[200].name, "Item 39");
    EXPECT_EQ(page.results.back().name, "Item 11");

    // With no latency a call is over when it returns, so failed() can be checked without a poll.
    player.SetLatencyFrames(0);
    player.FailNext(MemoryContentService::Operation::ListContentItems,
                    ServiceError("rate_limited", "slow down", 429));  // the first request
    listing = player.ListContentRange(wide);
    ASSERT_TRUE(listing.failed());
    try {
        listing.Get();
    } catch (const ServiceError& error) {
        EXPECT_EQ(error.code(), "rate_limited");
    }
    // Offset 110 picks out the second request, 10 + 100. The first one has succeeded by then, yet
    // the listing must fail and not hand out its 100 items.
    player.FailWhen([](const MemoryContentService::Call& call) -> std::optional<ServiceError> {
        if (call.operation == MemoryContentService::Operation::ListContentItems && call.listing.offset == 110)
            return ServiceError("unavailable", "down", 503);
        return std::nullopt;
    });
    listing = player.ListContentRange(wide);  // the second request fails
    ASSERT_TRUE(listing.failed());
    EXPECT_THROW(listing.Get(), ServiceError);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceBehaviour, ::testing::Values(Backend::Memory, Backend::Http),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // This becomes the last part of the test name, as in
                             // Backends/ServiceBehaviour.TagsAreTheTwoConfiguredOnes/Http, and may
                             // hold just letters, digits and underscores.
                             return info.param == Backend::Memory ? "Memory" : "Http";
                         });

}  // namespace
}  // namespace vantorra::online::testing
