// The content store, written once over the SQL layer for SQLite and PostgreSQL.

#include "server/content_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <span>

#include "server/identifiers.h"
#include "sql.h"

namespace vantorra::server {

namespace sql {

namespace {

// The columns of an item as a viewer ($1) sees it, from items "i" joined with the viewer's
// subscription "s" (kItemsFrom).
const std::string kItemColumns =
    "i.id, i.name, i.description, i.custom_id, i.creator_id, i.created_at, i.is_public, i.tag_ids, "
    "COALESCE(s.active, FALSE)";
// The left join keeps items the viewer has no subscription row for; s.active is then NULL, which
// kItemColumns turns into FALSE. Each statement built from these fragments must bind the viewer's
// id as $1.
const std::string kItemsFrom =
    " FROM items i LEFT JOIN subscriptions s ON s.player_id = $1 AND s.item_seq = i.seq";
// The item's columns take the indexes 0 to 8, so index 9 is the first extra column: the
// subscription count in GetItem, the total in ListItems. It changes together with kItemColumns and
// ItemFromRow.
constexpr int kItemColumnCount = 9;
// The parentheses matter, because the statements join this to other conditions with AND. Without
// them the OR would let a creator's items past those conditions.
const std::string kVisibleTo1 = "(i.is_public = TRUE OR i.creator_id = $1)";

// Reads by position, in the order of kItemColumns, so a column added or moved there must be moved
// here too. The statistics stay unset; GetItem fills them when asked.
protocol::ContentItem ItemFromRow(const Row& row) {
    protocol::ContentItem item;
    item.id = row.Text(0);
    item.name = row.Text(1);
    item.description = row.Text(2);
    item.customId = row.Text(3);
    item.creatorAccountId = row.Text(4);
    item.createdAt = row.Text(5);
    item.isPublic = row.Boolean(6);
    item.tagIds = protocol::SplitTagIds(row.Text(7));
    item.isSubscribed = row.Boolean(8);
    return item;
}

// Stamps the applied migrations. The other methods get their times from the caller.
std::string Now() { return FormatRfc3339(std::chrono::system_clock::now()); }

// Runs each operation on a connection leased for that one call. Methods that write several rows
// open a Transaction after the lease, so that it ends before the connection goes back, and leaving
// without Commit rolls it back. The counters in players, service_usage and listing_counts change
// in the same transaction as the items they count, which lets quotas and listings read them
// instead of counting rows.
class SqlContentStore final : public ContentStore {
   public:
    // Migrating in the constructor means that no store can be used before its schema is at
    // kSchemaVersion; a failure there throws and leaves no object.
    explicit SqlContentStore(Database database) : database_(std::move(database)) { Migrate(); }

    // Can be repeated with the same or a changed list: a known tag takes the new name, a new one
    // is added, and tags missing from the list stay.
    void EnsureTags(const std::vector<protocol::Tag>& tags) override {
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        for (const protocol::Tag& tag : tags) {
            const std::array params = {Text(tag.id), Text(tag.name)};
            connection->Run(
                "INSERT INTO tags (id, name) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET name = "
                "excluded.name",
                params);
            // CountPublic only updates rows, so each tag needs its listing_counts row before an
            // item is counted under it. DO NOTHING keeps a count that has already grown; writing 0
            // again would lose it.
            const std::array scope = {Text(tag.id)};
            connection->Run(
                "INSERT INTO listing_counts (scope, public_items) VALUES ($1, 0) ON CONFLICT (scope) DO "
                "NOTHING",
                scope);
        }
        transaction.Commit();
    }

    std::vector<protocol::Tag> ListTags() override {
        std::vector<protocol::Tag> tags;
        Pool::Lease connection = database_.pool->Acquire();
        // The id settles the order of tags with equal names, so the list comes out the same each
        // time.
        connection->Run("SELECT id, name FROM tags ORDER BY name, id", {}, [&](const Row& row) {
            tags.push_back(protocol::Tag{std::string(row.Text(0)), std::string(row.Text(1))});
        });
        return tags;
    }

    // Counts the sign-in against its address, then adds the player and its first session, all in
    // one transaction, so that no player is left without a session or counted without being
    // created. An allowance with 0 for its number or its window turns the limit off.
    SignInOutcome CreatePlayer(std::string_view playerId, std::string_view tokenHash,
                               std::string_view createdAt, std::int64_t nowSeconds,
                               const SignInAllowance& allowance) override {
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        if (allowance.perWindow > 0 && allowance.windowSeconds > 0) {
            // Windows start at multiples of their length. With windowSeconds 300 and nowSeconds
            // 1000 the start is 1000 - 100 = 900, and all sign-ins from 900 to 1199 share one row
            // per address.
            const std::int64_t windowStart = nowSeconds - nowSeconds % allowance.windowSeconds;
            // Windows that ended no longer count: now and then every address's old ones go.
            const std::array own = {Text(allowance.addressKey), Integer(windowStart)};
            // Each 64th call clears the ended windows of all addresses; the others clear only
            // their own address, which touches few rows.
            if (++signIns_ % 64 == 0) {
                const std::array old = {Integer(windowStart)};
                connection->Run("DELETE FROM sign_in_windows WHERE window_start < $1", old);
            } else {
                connection->Run("DELETE FROM sign_in_windows WHERE address = $1 AND window_start < $2", own);
            }
            // The upsert raises the count and returns it in one statement, so two sign-ins at once
            // cannot both see the same number. With perWindow 5, the sixth gets 6 and is refused;
            // at second 1000 of the window 900 to 1199 the wait returned is 900 + 300 - 1000 = 200
            // seconds.
            std::int64_t count = 0;
            connection->Run(
                "INSERT INTO sign_in_windows (address, window_start, sign_ins) VALUES ($1, $2, 1) "
                "ON CONFLICT (address, window_start) DO UPDATE SET sign_ins = sign_in_windows.sign_ins + 1 "
                "RETURNING sign_ins",
                own, [&](const Row& row) { count = row.Integer(0); });
            // Refused: the transaction rolls back, so a refused sign-in is not counted either.
            if (count > allowance.perWindow)
                return {false, windowStart + allowance.windowSeconds - nowSeconds};
        }
        const std::array player = {Text(playerId), Text(createdAt)};
        connection->Run("INSERT INTO players (id, created_at) VALUES ($1, $2)", player);
        // The sign-in counts as the first use, so the idle time runs from here and requests in the
        // next hour need not write.
        const std::array session = {Text(tokenHash), Text(playerId), Text(createdAt), Integer(nowSeconds)};
        connection->Run(
            "INSERT INTO sessions (token_hash, player_id, created_at, last_used_at) VALUES ($1, $2, $3, $4)",
            session);
        transaction.Commit();
        return {true, 0};
    }

    // Reads the session, decides here whether it has expired or its last use is due to be
    // recorded, and then tries that write. The answer rests on the values read, not on the write:
    // an expired session gives no player even when its row could not be removed.
    std::optional<std::string> FindPlayerByToken(std::string_view tokenHash, std::int64_t nowSeconds,
                                                 std::int64_t maxIdleSeconds) override {
        std::optional<std::string> playerId;
        std::int64_t lastUsed = 0;
        Pool::Lease connection = database_.pool->Acquire();
        const std::array params = {Text(tokenHash)};
        connection->Run("SELECT player_id, last_used_at FROM sessions WHERE token_hash = $1", params,
                        [&](const Row& row) {
                            playerId = std::string(row.Text(0));
                            lastUsed = row.Integer(1);
                        });
        if (!playerId) return std::nullopt;
        // A last use of 0 stands for none recorded: such a session does not expire here but counts
        // as stale, so it gets a time. A limit of 0 turns expiry off. With a limit of 86400, a
        // session idle for exactly 86400 seconds still holds, and one second more ends it.
        const bool expired = maxIdleSeconds > 0 && lastUsed != 0 && nowSeconds - lastUsed > maxIdleSeconds;
        // After 3599 seconds nothing is written, after 3600 the new time is. Expiry is measured
        // from the recorded use, which can therefore trail the real one by nearly an hour, or by
        // more when a write was skipped.
        const bool stale = lastUsed == 0 || nowSeconds - lastUsed >= kLastUseGranularitySeconds;
        if (expired || stale) {
            // Recording the use (or removing the expired session) may wait for nobody: a reading
            // request must not queue behind writers. Skipped now, it happens at a later use.
            try {
                Transaction transaction(*connection, Transaction::IfFree{});
                if (transaction.open()) {
                    if (expired) {
                        // Comparing last_used_at with the value read makes the delete miss a
                        // session that another request has refreshed in between.
                        const std::array old = {Text(tokenHash), Integer(lastUsed)};
                        connection->Run("DELETE FROM sessions WHERE token_hash = $1 AND last_used_at = $2",
                                        old);
                    } else {
                        // The same comparison lets one of several simultaneous requests record the
                        // use; for the others the row no longer matches and stays as it is.
                        const std::array use = {Text(tokenHash), Integer(nowSeconds), Integer(lastUsed)};
                        connection->Run(
                            "UPDATE sessions SET last_used_at = $2 WHERE token_hash = $1 AND last_used_at = "
                            "$3",
                            use);
                    }
                    transaction.Commit();
                }
            } catch (const StoreError& error) {
                // A database that is busy only costs the recorded time, so the request goes on.
                // Other kinds of error are passed to the caller.
                if (error.kind() != StoreError::Kind::Unavailable) throw;
            }
        }
        if (expired) return std::nullopt;
        return playerId;
    }

    bool DeleteSession(std::string_view tokenHash) override {
        Pool::Lease connection = database_.pool->Acquire();
        const std::array params = {Text(tokenHash)};
        // False means no such session was there, as when the same token is deleted a second time.
        return connection->Run("DELETE FROM sessions WHERE token_hash = $1", params) > 0;
    }

    // Writes the item row, its data and its tags, then raises the player's and the service's
    // counters under their quotas, and last the public counts. A quota found full at that point
    // undoes everything written before it.
    CreateOutcome CreateItem(const NewItem& item, ItemDataSource& data, const StorageQuota& quota) override {
        const std::string tagIds = protocol::JoinTagIds(item.tagIds);
        // This one figure goes into data_size and into both byte counters. DeleteItem subtracts
        // the stored data_size again, so the counters return exactly to where they were.
        const std::int64_t size = data.size();
        Pool::Lease connection = database_.pool->Acquire();
        // A quota that is full already refuses before the data is written. The conditional
        // updates at the end decide for good: they see the uploads committed meanwhile.
        if (const CreateOutcome full = QuotaOutcome(*connection, item.creatorId, size, quota);
            full != CreateOutcome::Created) {
            return full;
        }
        // From here on, a return or exception before Commit takes back the item, its data, its
        // tags and any counter already raised.
        Transaction transaction(*connection);
        const std::array columns = {Text(item.id),          Text(item.name),      Text(item.description),
                                    Text(item.customId),    Text(item.creatorId), Text(item.createdAt),
                                    Boolean(item.isPublic), Text(tagIds),         Integer(size),
                                    Text(item.etag)};
        // The database assigns seq. The data, the tags and later the subscriptions refer to the
        // item by it, and listings are ordered by it, so it must be known before the rows that
        // follow.
        std::int64_t seq = 0;
        connection->Run(
            "INSERT INTO items (id, name, description, custom_id, creator_id, created_at, is_public, "
            "tag_ids, "
            "data_size, etag) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING seq",
            columns, [&](const Row& row) { seq = row.Integer(0); });
        connection->InsertItemData(seq, data);
        for (const std::string& tagId : item.tagIds) {
            const std::array tag = {Text(tagId), Integer(seq)};
            connection->Run("INSERT INTO item_tags (tag_id, item_seq) VALUES ($1, $2)", tag);
        }
        // The counted rows last: other uploads wait for their locks only while this one commits.
        const std::array player = {Text(item.creatorId), Integer(size), Integer(quota.itemsPerPlayer),
                                   Integer(quota.bytesPerPlayer)};
        // The check and the increase are one statement, so two uploads of one player cannot both
        // take the last place. With an item quota of 10, a count of 9 passes and becomes 10, and
        // the next upload changes no row. With 900 bytes stored and a quota of 1000, an item of
        // 100 fits and one of 101 does not. A quota of 0 or less drops its condition.
        if (connection->Run("UPDATE players SET item_count = item_count + 1, stored_bytes = stored_bytes + "
                            "CAST($2 AS BIGINT) "
                            "WHERE id = $1 AND (CAST($3 AS BIGINT) <= 0 OR item_count < $3) "
                            "AND (CAST($4 AS BIGINT) <= 0 OR stored_bytes + CAST($2 AS BIGINT) <= $4)",
                            player) != 1) {
            // No changed row does not tell which condition failed, so the counts are read again to
            // name the quota.
            const CreateOutcome full = QuotaOutcome(*connection, item.creatorId, size, quota);
            // No quota full, yet no player row to count on: the player went meanwhile.
            if (full == CreateOutcome::Created)
                throw StoreError(StoreError::Kind::Conflict, "the uploading player is gone");
            return full;
        }
        // All uploads share this single row, which makes it the lock they are most likely to wait
        // for; it is taken after the player's own row.
        const std::array service = {Integer(size), Integer(quota.storedBytes)};
        if (connection->Run(
                "UPDATE service_usage SET stored_bytes = stored_bytes + CAST($1 AS BIGINT) "
                "WHERE id = 1 AND (CAST($2 AS BIGINT) <= 0 OR stored_bytes + CAST($1 AS BIGINT) <= $2)",
                service) != 1) {
            // The player's counters were raised just above; leaving without Commit lowers them
            // again.
            return CreateOutcome::ServiceFull;
        }
        // Private items are left out of listing_counts, because TotalExpression counts them afresh
        // for their creator.
        if (item.isPublic) CountPublic(*connection, item.tagIds, +1);
        transaction.Commit();
        return CreateOutcome::Created;
    }

    // An item that does not exist and one the viewer may not see both give nothing, so the answer
    // does not reveal a private item.
    std::optional<protocol::ContentItem> GetItem(std::string_view id, std::string_view viewerId,
                                                 bool withStatistics) override {
        static const std::string plain =
            "SELECT " + kItemColumns + kItemsFrom + " WHERE i.id = $2 AND " + kVisibleTo1;
        static const std::string counted =
            "SELECT " + kItemColumns + ", (SELECT COUNT(*) FROM subscriptions c WHERE c.item_seq = i.seq)" +
            kItemsFrom + " WHERE i.id = $2 AND " + kVisibleTo1;
        std::optional<protocol::ContentItem> item;
        Pool::Lease connection = database_.pool->Acquire();
        const std::array params = {Text(viewerId), Text(id)};
        connection->Run(withStatistics ? counted : plain, params, [&](const Row& row) {
            item = ItemFromRow(row);
            if (withStatistics) {
                // Column 9 exists only in the `counted` statement, so it may be read only under
                // withStatistics.
                item->statistics =
                    protocol::ContentStatistics{protocol::SubscriptionCount{row.Integer(kItemColumnCount)}};
            }
        });
        return item;
    }

    // Takes the etag and the bytes from one row, so they belong to the same item state. No visible
    // item gives nothing; an item the caller already holds gives its etag and notModified, with
    // the bytes left empty.
    std::optional<ItemData> GetItemData(
        std::string_view id, std::string_view viewerId,
        const std::function<bool(std::string_view etag)>& callerHas) override {
        static const std::string statement =
            "SELECT i.etag, d.bytes FROM items i JOIN item_data d ON d.item_seq = i.seq WHERE i.id = $2 "
            "AND " +
            kVisibleTo1;
        std::optional<ItemData> data;
        Pool::Lease connection = database_.pool->Acquire();
        const std::array params = {Text(viewerId), Text(id)};
        connection->Run(statement, params, [&](const Row& row) {
            data.emplace();
            data->etag = row.Text(0);
            // An empty callerHas means the bytes are handed over in any case. The callback runs
            // while this connection is leased, so a call from it back into the store would need a
            // second one from the pool.
            data->notModified = callerHas && callerHas(data->etag);
            if (!data->notModified) data->bytes = row.Text(1);
        });
        return data;
    }

    // Reads the item first, because its creator decides who may delete it and its size, tags and
    // visibility are needed to lower the counters once the row is gone.
    DeleteOutcome DeleteItem(std::string_view id, std::string_view playerId) override {
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        struct Found {
            std::int64_t seq;
            std::string creatorId;
            bool isPublic;
            std::string tagIds;
            std::int64_t size;
        };
        std::optional<Found> found;
        const std::array params = {Text(id)};
        connection->Run("SELECT seq, creator_id, is_public, tag_ids, data_size FROM items WHERE id = $1",
                        params, [&](const Row& row) {
                            found = Found{row.Integer(0), std::string(row.Text(1)), row.Boolean(2),
                                          std::string(row.Text(3)), row.Integer(4)};
                        });
        if (!found) return DeleteOutcome::NotFound;
        // Another player's private item is reported as not found, like one that does not exist;
        // only for a public item does the caller learn that it is forbidden.
        if (found->creatorId != playerId)
            return found->isPublic ? DeleteOutcome::Forbidden : DeleteOutcome::NotFound;
        const std::array seq = {Integer(found->seq)};
        // Data, tags and subscriptions go with the item (ON DELETE CASCADE). A concurrent delete of
        // the same item finds nothing left to delete and must not count it twice.
        if (connection->Run("DELETE FROM items WHERE seq = $1", seq) == 1) {
            const std::array player = {Text(found->creatorId), Integer(found->size)};
            connection->Run(
                "UPDATE players SET item_count = item_count - 1, stored_bytes = stored_bytes - $2 WHERE id = "
                "$1",
                player);
            const std::array service = {Integer(found->size)};
            connection->Run("UPDATE service_usage SET stored_bytes = stored_bytes - $1 WHERE id = 1",
                            service);
            // The tags come from the text read with the item, since its item_tags rows have gone
            // with it by now.
            if (found->isPublic) CountPublic(*connection, protocol::SplitTagIds(found->tagIds), -1);
        }
        transaction.Commit();
        // A delete that another one overtook also ends here and reports Deleted: the item is gone
        // either way, and the counters were lowered once.
        return DeleteOutcome::Deleted;
    }

    // Builds the statement piece by piece. Each piece adds its parameters to `params` and writes
    // their numbers into its text at once, so the pieces must be made in the order in which their
    // parameters are to be numbered.
    protocol::ContentPage ListItems(const ListingQuery& query) override {
        protocol::ContentPage page;
        page.offset = query.offset;
        page.limit = query.limit;
        const std::string searchText =
            query.searchWords.empty() ? std::string() : database_.dialect.searchQuery(query.searchWords);

        // One statement gives the page and, in each row, the total: one snapshot, one round trip.
        // $1 viewer, $2 limit, $3 offset; the total's and the filters' parameters follow.
        std::vector<Param> params = {Text(query.viewerId), Integer(query.limit), Integer(query.offset)};
        // For the tags a and b without a search, the total takes $4 and $5 for them, the first tag
        // is added again as $6 to drive the page, and b follows as $7 in its filters. With no tag
        // and no search, the total takes $4 and nothing follows.
        const std::string total = TotalExpression(query, searchText, params);
        std::string statement = "SELECT " + kItemColumns + ", " + total;
        if (query.tagIds.empty()) {
            statement += kItemsFrom + " WHERE " + kVisibleTo1 + Filters({}, searchText, "i", params) +
                         " ORDER BY i.seq DESC";
        } else {
            // The first tag's index, newest first, drives the page: the items of other tags are
            // never visited, however many there are.
            params.push_back(Text(query.tagIds.front()));
            // Numbered before Filters adds parameters of its own.
            const std::string firstTag = "$" + std::to_string(params.size());
            // The join on item_tags already demands the first tag, so only the remaining ones
            // become conditions; with a single tag there are none.
            const std::string filters = Filters(std::span(query.tagIds).subspan(1), searchText, "i", params);
            statement +=
                " FROM item_tags first JOIN items i ON i.seq = first.item_seq"
                " LEFT JOIN subscriptions s ON s.player_id = $1 AND s.item_seq = i.seq"
                " WHERE first.tag_id = " +
                firstTag + " AND " + kVisibleTo1 + filters + " ORDER BY first.item_seq DESC";
        }
        statement += " LIMIT $2 OFFSET $3";
        Pool::Lease connection = database_.pool->Acquire();
        // Each row repeats the same total, so assigning it again for every row changes nothing.
        connection->Run(statement, params, [&](const Row& row) {
            page.results.push_back(ItemFromRow(row));
            page.total = row.Integer(kItemColumnCount);
        });
        // Also reached when nothing matches at all, and the total is then counted by the second
        // statement.
        if (page.results.empty()) {
            // A page past the end has no row to carry the total.
            std::vector<Param> countParams = {Text(query.viewerId)};
            // The expression is built again because its parameters start at $2 here but at $4 in
            // the page's statement, so the text in `total` would point at the wrong numbers.
            const std::string count = "SELECT " + TotalExpression(query, searchText, countParams);
            connection->Run(count, countParams, [&](const Row& row) { page.total = row.Integer(0); });
        }
        return page;
    }

    // Subscribing again only sets the row active: an earlier subscription, ended or not, keeps its
    // first created_at. The result is false when the player cannot see the item.
    bool Subscribe(std::string_view id, std::string_view playerId, std::string_view createdAt) override {
        return ChangeSubscription(id, playerId, [&](Connection& connection, std::int64_t seq) {
            const std::array params = {Text(playerId), Integer(seq), Text(createdAt)};
            connection.Run(
                "INSERT INTO subscriptions (player_id, item_seq, active, created_at) VALUES ($1, $2, TRUE, "
                "$3) "
                "ON CONFLICT (player_id, item_seq) DO UPDATE SET active = TRUE",
                params);
        });
    }

    // Keeps the row and marks it inactive, so a later Subscribe finds it. The result says whether
    // the item is visible, not whether there was a subscription to end.
    bool Unsubscribe(std::string_view id, std::string_view playerId) override {
        return ChangeSubscription(id, playerId, [&](Connection& connection, std::int64_t seq) {
            const std::array params = {Text(playerId), Integer(seq)};
            connection.Run("UPDATE subscriptions SET active = FALSE WHERE player_id = $1 AND item_seq = $2",
                           params);
        });
    }

    std::vector<protocol::Subscription> ListSubscriptions(std::string_view playerId, std::int64_t offset,
                                                          std::int64_t limit) override {
        // An inner join, since only subscribed items belong here. Visibility is checked again, so
        // a subscription alone does not show an item. The order follows the items, newest first,
        // not the time of subscribing.
        static const std::string statement =
            "SELECT " + kItemColumns +
            " FROM items i JOIN subscriptions s ON s.player_id = $1 AND s.item_seq = i.seq"
            " WHERE s.active = TRUE AND " +
            kVisibleTo1 + " ORDER BY i.seq DESC LIMIT $2 OFFSET $3";
        std::vector<protocol::Subscription> subscriptions;
        Pool::Lease connection = database_.pool->Acquire();
        const std::array params = {Text(playerId), Integer(limit), Integer(offset)};
        connection->Run(statement, params, [&](const Row& row) {
            subscriptions.push_back(protocol::Subscription{ItemFromRow(row)});
        });
        return subscriptions;
    }

    int SchemaVersion() override {
        std::int64_t version = 0;
        Pool::Lease connection = database_.pool->Acquire();
        // MAX over no rows is NULL, which COALESCE turns into version 0.
        connection->Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {},
                        [&](const Row& row) { version = row.Integer(0); });
        return static_cast<int>(version);
    }

   private:
    // Finds the highest version recorded and runs the scripts after it, all in one transaction, so
    // a script that fails leaves the database at the version it had.
    void Migrate() {
        static_assert(kSchemaVersion >= 1);
        // The script at index n leads from version n to n + 1, so the list needs exactly one entry
        // per version; a mismatch is caught before the database is touched.
        if (database_.migrations.size() != static_cast<std::size_t>(kSchemaVersion)) {
            throw StoreError(StoreError::Kind::Internal, "migration list does not match the schema version");
        }
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        // Runs before the version is read, so that the lock covers both the reading and the
        // scripts that depend on it.
        if (!database_.migrationLock.empty()) connection->Run(database_.migrationLock, {});
        connection->RunScript(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT "
            "NULL)");
        std::int64_t current = 0;
        connection->Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {},
                        [&](const Row& row) { current = row.Integer(0); });
        // A newer program has changed the schema in ways this one does not know, so it refuses to
        // start rather than write to it.
        if (current > kSchemaVersion) {
            throw StoreError(StoreError::Kind::Internal,
                             "the database is at schema version " + std::to_string(current) +
                                 ", newer than this program's " + std::to_string(kSchemaVersion));
        }
        // With version 2 recorded and 4 wanted, this runs the scripts at indexes 2 and 3 and
        // records versions 3 and 4. A new database starts at index 0, and one that is up to date
        // skips the loop.
        for (std::int64_t version = current + 1; version <= kSchemaVersion; ++version) {
            connection->RunScript(database_.migrations[static_cast<std::size_t>(version - 1)]);
            const std::string appliedAt = Now();
            const std::array params = {Integer(version), Text(appliedAt)};
            connection->Run("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)", params);
        }
        transaction.Commit();
    }

    // Conditions on items aliased `alias`: carrying every tag, matching the search. Their
    // parameters are numbered after those in params.
    std::string Filters(std::span<const std::string> tagIds, const std::string& searchText,
                        const std::string& alias, std::vector<Param>& params) const {
        std::string filters;
        // One EXISTS per tag demands all of them without repeating an item in the result, as a
        // join could. The id travels as a parameter: with three in the list already, the next is
        // pushed first and the size then gives its number, $4.
        for (const std::string& tagId : tagIds) {
            params.push_back(Text(tagId));
            filters += " AND EXISTS (SELECT 1 FROM item_tags t WHERE t.item_seq = " + alias +
                       ".seq AND t.tag_id = $" + std::to_string(params.size()) + ")";
        }
        if (!searchText.empty()) {
            params.push_back(Text(searchText));
            filters += " AND " + database_.dialect.searchCondition(alias, static_cast<int>(params.size()));
        }
        // Each condition begins with AND, so the caller must put the text after a condition of its
        // own; with no tags and no search it is empty.
        return filters;
    }

    // The number of items of the listing that the viewer ($1) may see, as a scalar subquery.
    // Without a search and with at most one tag, the public part comes from the kept counts and
    // only the viewer's own private items are counted.
    std::string TotalExpression(const ListingQuery& query, const std::string& searchText,
                                std::vector<Param>& params) const {
        // listing_counts holds one overall count and one per tag, so a combination of tags or a
        // search has no kept count and must be counted in full.
        if (query.searchWords.empty() && query.tagIds.size() <= 1) {
            params.push_back(
                Text(query.tagIds.empty() ? std::string_view() : std::string_view(query.tagIds.front())));
            // With a tag, this one parameter is used twice: as the scope of the kept count and as
            // the tag that the private items must carry.
            const std::string scope = "$" + std::to_string(params.size());
            // The two parts cannot overlap, since the second takes only items that are not public:
            // 120 public items and 3 private ones of the viewer give 123.
            return "((SELECT public_items FROM listing_counts WHERE scope = " + scope +
                   ") + (SELECT COUNT(*) FROM items c WHERE c.creator_id = $1 AND c.is_public = FALSE" +
                   (query.tagIds.empty()
                        ? std::string()
                        : " AND EXISTS (SELECT 1 FROM item_tags t WHERE t.item_seq = c.seq AND t.tag_id = " +
                              scope + ")") +
                   "))";
        }
        // The alias c keeps these conditions on the subquery's own items; with i they would refer
        // to the row of the page around it.
        return "(SELECT COUNT(*) FROM items c WHERE (c.is_public = TRUE OR c.creator_id = $1)" +
               Filters(query.tagIds, searchText, "c", params) + ")";
    }

    // Which quota an item of `size` bytes would overflow, from the counts as they stand.
    static CreateOutcome QuotaOutcome(Connection& connection, const std::string& playerId, std::int64_t size,
                                      const StorageQuota& quota) {
        // The zeros stand when no row is found. A player that does not exist thus passes its own
        // quotas here, and CreateItem notices it when its update changes no row.
        std::int64_t items = 0;
        std::int64_t bytes = 0;
        std::int64_t stored = 0;
        const std::array player = {Text(playerId)};
        connection.Run("SELECT item_count, stored_bytes FROM players WHERE id = $1", player,
                       [&](const Row& row) {
                           items = row.Integer(0);
                           bytes = row.Integer(1);
                       });
        connection.Run("SELECT stored_bytes FROM service_usage WHERE id = 1", {},
                       [&](const Row& row) { stored = row.Integer(0); });
        // The tests must agree with the conditions of the updates in CreateItem. With a quota of
        // 10 items, 10 held means full. The player's own limits come first, so they are the ones
        // reported when the service is full as well.
        if (quota.itemsPerPlayer > 0 && items >= quota.itemsPerPlayer) return CreateOutcome::PlayerItemsFull;
        // Compares the sum after the upload, so an item that fills the quota exactly still fits:
        // 900 + 100 with a quota of 1000 is accepted.
        if (quota.bytesPerPlayer > 0 && bytes + size > quota.bytesPerPlayer)
            return CreateOutcome::PlayerBytesFull;
        if (quota.storedBytes > 0 && stored + size > quota.storedBytes) return CreateOutcome::ServiceFull;
        return CreateOutcome::Created;
    }

    // Keeps listing_counts in step with a public item that was added (+1) or removed (-1).
    static void CountPublic(Connection& connection, const std::vector<std::string>& tagIds,
                            std::int64_t change) {
        const std::array all = {Integer(change), Text("")};
        connection.Run("UPDATE listing_counts SET public_items = public_items + $1 WHERE scope = $2", all);
        // A public item with two tags changes three rows, the overall one and one per tag, so the
        // tag counts do not add up to the overall count. A tag listed twice would be counted
        // twice.
        for (const std::string& tagId : tagIds) {
            const std::array tag = {Integer(change), Text(tagId)};
            // For a scope without a row this changes nothing and reports no error, which is why
            // EnsureTags creates the rows beforehand.
            connection.Run("UPDATE listing_counts SET public_items = public_items + $1 WHERE scope = $2",
                           tag);
        }
    }

    // Looks up the item as the player sees it and hands its seq to `change` on the same
    // connection, so the check and the change share one transaction. `change` must leave the
    // commit to this method.
    template <typename Change>
    bool ChangeSubscription(std::string_view id, std::string_view playerId, const Change& change) {
        static const std::string visible = "SELECT i.seq FROM items i WHERE i.id = $2 AND " + kVisibleTo1;
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        std::optional<std::int64_t> seq;
        const std::array params = {Text(playerId), Text(id)};
        connection->Run(visible, params, [&](const Row& row) { seq = row.Integer(0); });
        // Covers both a missing item and one hidden from the player; nothing has been written yet.
        if (!seq) return false;
        change(*connection, *seq);
        transaction.Commit();
        return true;
    }

    // A session's last use is written when it is at least this old, not at every request.
    static constexpr std::int64_t kLastUseGranularitySeconds = 3600;

    Database database_;
    // Atomic because sign-ins on different threads raise it without a common lock. It starts from
    // 0 with each store and only times the cleanup in CreatePlayer.
    std::atomic<std::uint64_t> signIns_{0};
};

}  // namespace

std::unique_ptr<ContentStore> MakeStore(Database database) {
    return std::make_unique<SqlContentStore>(std::move(database));
}

}  // namespace sql

std::size_t TextDataSource::Read(char* buffer, std::size_t capacity) {
    // offset_ never passes the size, so the subtraction cannot wrap. Ten bytes read with a
    // capacity of 4 come as 4, 4 and 2, and after that 0 marks the end.
    const std::size_t count = std::min(capacity, bytes_.size() - offset_);
    std::copy_n(bytes_.data() + offset_, count, buffer);
    offset_ += count;
    return count;
}

std::unique_ptr<ContentStore> OpenSqliteStore(const std::string& path, std::chrono::milliseconds wait) {
    return sql::MakeStore(sql::OpenSqlite(path, wait));
}

std::unique_ptr<ContentStore> OpenPostgresStore(const std::string& url, int connections,
                                                std::chrono::milliseconds wait) {
    return sql::MakeStore(sql::OpenPostgres(url, connections, wait));
}

std::unique_ptr<ContentStore> OpenStore(std::string_view database, int connections,
                                        std::chrono::milliseconds wait) {
    // rfind with position 0 tests only the start of the text. The seven characters of "sqlite:"
    // are cut off to leave the path, and `connections` has no effect for this kind.
    if (database.rfind("sqlite:", 0) == 0) return OpenSqliteStore(std::string(database.substr(7)), wait);
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) {
        // The whole text is passed on, scheme included, unlike the path above.
        return OpenPostgresStore(std::string(database), connections, wait);
    }
    throw StoreError(StoreError::Kind::Internal,
                     "unknown database kind (use sqlite:PATH or postgresql://...)");
}

}  // namespace vantorra::server
