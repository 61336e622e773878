// The stores themselves: migrations, restarts, and counts that stay right under concurrent writes.

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "server/content_store.h"
#include "server/identifiers.h"
#include "server_fixture.h"

namespace vantorra::server::testing {
namespace {

class Store : public ServerTest {
   protected:
    // Each call gives an independent store on the same database, which is how the tests imitate a
    // restart or several servers.
    std::unique_ptr<ContentStore> Open() { return OpenStore(*database_, 8); }

    // Runs one statement outside the store, as an operator would.
    void Execute(const std::string& statement) {
        if (GetParam() == Backend::Sqlite) {
            sqlite3* db = nullptr;
            // Skips the seven characters of "sqlite:", so "sqlite:/tmp/t/content.db" opens
            // "/tmp/t/content.db".
            ASSERT_EQ(sqlite3_open(database_->substr(7).c_str(), &db), SQLITE_OK);
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK)
                << (error ? error : "");
            sqlite3_free(error);
            sqlite3_close(db);
        } else {
            PGconn* connection = PQconnectdb(database_->c_str());
            ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
            PGresult* result = PQexec(connection, statement.c_str());
            // PGRES_COMMAND_OK is the status of a statement that returns no rows, so a SELECT
            // would fail this check.
            EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(connection);
            PQclear(result);
            PQfinish(connection);
        }
    }
};

// Builds the record in memory under a new id; nothing is stored until Create is called. The
// creation time and etag are the same for every item, so tests cannot tell items apart by them.
NewItem Item(const std::string& creator, const std::string& name, bool isPublic,
             std::vector<std::string> tags) {
    NewItem item;
    item.id = NewUuid();
    item.name = name;
    item.creatorId = creator;
    item.createdAt = "2024-05-01T12:00:00.000Z";
    item.isPublic = isPublic;
    item.tagIds = std::move(tags);
    item.etag = "etag";
    return item;
}

void Create(ContentStore& store, const NewItem& item) {
    // Kept in a named local so that the bytes outlive the CreateItem call, whether or not the
    // source copies them.
    const std::string bytes = "data of " + item.name;
    TextDataSource data(bytes);
    ASSERT_EQ(store.CreateItem(item, data, {}), CreateOutcome::Created);
}

void NewPlayer(ContentStore& store, const std::string& id, const std::string& tokenHash) {
    // The number is the same instant as the text, in Unix seconds.
    ASSERT_TRUE(store.CreatePlayer(id, tokenHash, "2024-05-01T12:00:00.000Z", 1'714'564'800, {}).created);
}

TEST_P(Store, ReopeningKeepsEverythingAndRefusesANewerSchema) {
    const std::string tag(protocol::kDefaultLevelTagId);
    std::string id;
    {
        // The scope destroys the first store before the second is opened, so what the second block
        // finds must have come from the database.
        std::unique_ptr<ContentStore> store = Open();
        EXPECT_EQ(store->SchemaVersion(), kSchemaVersion);
        store->EnsureTags({{tag, "level"}});
        NewPlayer(*store, "p1", "hash1");
        NewItem item = Item("p1", "Kept", true, {tag});
        id = item.id;
        Create(*store, item);
        ASSERT_TRUE(store->Subscribe(id, "p1", "2024-05-01T12:00:00.000Z"));
    }
    {
        std::unique_ptr<ContentStore> store = Open();
        EXPECT_EQ(store->SchemaVersion(), kSchemaVersion);
        // Looks the token up 100 seconds after the player was created.
        EXPECT_EQ(store->FindPlayerByToken("hash1", 1'714'564'900, 0), std::optional<std::string>("p1"));
        const std::optional<protocol::ContentItem> item = store->GetItem(id, "p1", true);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isSubscribed);
        EXPECT_EQ(item->statistics->subscriptionCount->allTime, 1);
        ListingQuery query;
        // The viewer is neither the creator nor a subscriber, so the item has to be found through
        // its being public and its tag.
        query.viewerId = "p2";
        query.tagIds = {tag};
        EXPECT_EQ(store->ListItems(query).total, 1);
    }
    // Both stores are closed by now. The row claims version 99, which works as a newer schema as
    // long as kSchemaVersion stays below it.
    Execute("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 'later')");
    try {
        // Has to throw StoreError: returning normally reaches the failure below, and another
        // exception type escapes to googletest, which reports it as a failure.
        Open();
        ADD_FAILURE() << "a database newer than the program was opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
}

// Servers that start together on a new database migrate it once between them.
TEST_P(Store, ServersStartingTogetherMigrateOnce) {
    constexpr int kServers = 4;
    // Sized up front so that each thread writes its own slot; no lock is needed because the vector
    // never grows.
    std::vector<std::unique_ptr<ContentStore>> stores(kServers);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < kServers; ++i) {
        // i is captured by value, since the loop changes it while the threads run.
        threads.emplace_back([&, i] {
            try {
                stores[static_cast<std::size_t>(i)] = Open();
                stores[static_cast<std::size_t>(i)]->EnsureTags(
                    {{std::string(protocol::kDefaultLevelTagId), "level"}});
            } catch (const std::exception& error) {
                // An exception leaving a thread's function would end the whole process, so it is
                // turned into a test failure here.
                ADD_FAILURE() << error.what();
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Stops before the loop below, which would dereference the null slot of a store that failed to
    // open.
    ASSERT_EQ(failures.load(), 0);
    for (const std::unique_ptr<ContentStore>& store : stores) {
        EXPECT_EQ(store->SchemaVersion(), kSchemaVersion);
        // All four stores added the same tag, so a count above one would mean EnsureTags had
        // duplicated it.
        EXPECT_EQ(store->ListTags().size(), 1u);
    }
}

// The kept per-tag counts behind a listing's total match the items that are really there after
// many concurrent uploads and deletions.
TEST_P(Store, TotalsStayExactUnderConcurrentWrites) {
    const std::string level(protocol::kDefaultLevelTagId);
    const std::string info(protocol::kDefaultLevelInfoTagId);
    std::unique_ptr<ContentStore> store = Open();
    store->EnsureTags({{level, "level"}, {info, "level-info"}});
    constexpr int kThreads = 6;
    constexpr int kItemsEach = 25;
    for (int t = 0; t < kThreads; ++t) NewPlayer(*store, "p" + std::to_string(t), "h" + std::to_string(t));

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string player = "p" + std::to_string(t);
            try {
                // Items with an even i carry the level tag and odd ones both tags; every third is
                // private. The seven divisible by four are deleted at once, leaving 18 of each
                // player's 25. Deletions therefore run alongside other players' uploads and touch
                // the level count but not the info one.
                for (int i = 0; i < kItemsEach; ++i) {
                    NewItem item = Item(player, "item", i % 3 != 0,
                                        i % 2 == 0 ? std::vector{level} : std::vector{level, info});
                    Create(*store, item);
                    if (i % 4 == 0 && store->DeleteItem(item.id, player) != DeleteOutcome::Deleted)
                        ++failures;
                }
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(failures.load(), 0);

    // Public items a stranger sees: those kept (i % 4 != 0) and public (i % 3 != 0).
    int expectedPublic = 0;
    // Of 0 to 24, seven are divisible by four, nine by three and three by both, leaving 12 per
    // player and 72 over six threads.
    for (int i = 0; i < kItemsEach; ++i) expectedPublic += (i % 4 != 0 && i % 3 != 0) ? kThreads : 0;
    ListingQuery everything;
    everything.viewerId = "stranger";
    EXPECT_EQ(store->ListItems(everything).total, expectedPublic);

    // Count by paging through everything, and compare with the totals of the same queries.
    for (const std::vector<std::string>& tags :
         {std::vector<std::string>{}, {level}, {info}, {level, info}}) {
        // p0 created six private items that were kept, while the stranger created none, so the
        // totals are checked for an owner and for an outsider.
        for (const std::string viewer : {"p0", "stranger"}) {
            ListingQuery query;
            query.viewerId = viewer;
            query.tagIds = tags;
            query.limit = 100;
            std::int64_t counted = 0;
            // Starts at a value no count can equal, so a total that was never read cannot pass.
            std::int64_t total = -1;
            // Ends on the first empty page. With 72 matches, offset 0 returns them all and offset
            // 100 returns none, and the total compared below is the one reported with that empty
            // page.
            for (query.offset = 0;; query.offset += query.limit) {
                const protocol::ContentPage page = store->ListItems(query);
                total = page.total;
                counted += static_cast<std::int64_t>(page.results.size());
                if (page.results.empty()) break;
            }
            EXPECT_EQ(total, counted) << viewer << " with " << tags.size() << " tags";
        }
    }
}

// Runs each TEST_P above once per backend, with BackendName supplying the suffix, as in
// Stores/Store.ServersStartingTogetherMigrateOnce/Sqlite.
INSTANTIATE_TEST_SUITE_P(Stores, Store, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace vantorra::server::testing
