// The content store, written once over the SQL layer for SQLite and PostgreSQL.

#include "server/content_store.h"

#include <array>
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
const std::string kItemsFrom =
    " FROM items i LEFT JOIN subscriptions s ON s.player_id = $1 AND s.item_seq = i.seq";
constexpr int kItemColumnCount = 9;
const std::string kVisibleTo1 = "(i.is_public = TRUE OR i.creator_id = $1)";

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

std::string Now() { return FormatRfc3339(std::chrono::system_clock::now()); }

class SqlContentStore final : public ContentStore {
   public:
    explicit SqlContentStore(Database database) : database_(std::move(database)) { Migrate(); }

    void EnsureTags(const std::vector<protocol::Tag>& tags) override {
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        for (const protocol::Tag& tag : tags) {
            const std::array params = {Text(tag.id), Text(tag.name)};
            connection->Run(
                "INSERT INTO tags (id, name) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET name = "
                "excluded.name",
                params);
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
        connection->Run("SELECT id, name FROM tags ORDER BY name, id", {}, [&](const Row& row) {
            tags.push_back(protocol::Tag{std::string(row.Text(0)), std::string(row.Text(1))});
        });
        return tags;
    }

    void CreatePlayer(std::string_view playerId, std::string_view tokenHash,
                      std::string_view createdAt) override {
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        const std::array player = {Text(playerId), Text(createdAt)};
        connection->Run("INSERT INTO players (id, created_at) VALUES ($1, $2)", player);
        const std::array session = {Text(tokenHash), Text(playerId), Text(createdAt)};
        connection->Run("INSERT INTO sessions (token_hash, player_id, created_at) VALUES ($1, $2, $3)",
                        session);
        transaction.Commit();
    }

    std::optional<std::string> FindPlayerByToken(std::string_view tokenHash) override {
        std::optional<std::string> playerId;
        Pool::Lease connection = database_.pool->Acquire();
        const std::array params = {Text(tokenHash)};
        connection->Run("SELECT player_id FROM sessions WHERE token_hash = $1", params,
                        [&](const Row& row) { playerId = std::string(row.Text(0)); });
        return playerId;
    }

    void CreateItem(const NewItem& item) override {
        const std::string tagIds = protocol::JoinTagIds(item.tagIds);
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        const std::array columns = {Text(item.id),
                                    Text(item.name),
                                    Text(item.description),
                                    Text(item.customId),
                                    Text(item.creatorId),
                                    Text(item.createdAt),
                                    Boolean(item.isPublic),
                                    Text(tagIds),
                                    Integer(static_cast<std::int64_t>(item.data.size())),
                                    Text(item.etag)};
        std::int64_t seq = 0;
        connection->Run(
            "INSERT INTO items (id, name, description, custom_id, creator_id, created_at, is_public, "
            "tag_ids, "
            "data_size, etag) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING seq",
            columns, [&](const Row& row) { seq = row.Integer(0); });
        const std::array data = {Integer(seq), Blob(item.data)};
        connection->Run("INSERT INTO item_data (item_seq, bytes) VALUES ($1, $2)", data);
        for (const std::string& tagId : item.tagIds) {
            const std::array tag = {Text(tagId), Integer(seq)};
            connection->Run("INSERT INTO item_tags (tag_id, item_seq) VALUES ($1, $2)", tag);
        }
        if (item.isPublic) CountPublic(*connection, item.tagIds, +1);
        transaction.Commit();
    }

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
                item->statistics =
                    protocol::ContentStatistics{protocol::SubscriptionCount{row.Integer(kItemColumnCount)}};
            }
        });
        return item;
    }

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
            data->notModified = callerHas && callerHas(data->etag);
            if (!data->notModified) data->bytes = row.Text(1);
        });
        return data;
    }

    DeleteOutcome DeleteItem(std::string_view id, std::string_view playerId) override {
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        struct Found {
            std::int64_t seq;
            std::string creatorId;
            bool isPublic;
            std::string tagIds;
        };
        std::optional<Found> found;
        const std::array params = {Text(id)};
        connection->Run("SELECT seq, creator_id, is_public, tag_ids FROM items WHERE id = $1", params,
                        [&](const Row& row) {
                            found = Found{row.Integer(0), std::string(row.Text(1)), row.Boolean(2),
                                          std::string(row.Text(3))};
                        });
        if (!found) return DeleteOutcome::NotFound;
        if (found->creatorId != playerId)
            return found->isPublic ? DeleteOutcome::Forbidden : DeleteOutcome::NotFound;
        const std::array seq = {Integer(found->seq)};
        // Data, tags and subscriptions go with the item (ON DELETE CASCADE). A concurrent delete of
        // the same item finds nothing left to delete and must not count it twice.
        if (connection->Run("DELETE FROM items WHERE seq = $1", seq) == 1 && found->isPublic) {
            CountPublic(*connection, protocol::SplitTagIds(found->tagIds), -1);
        }
        transaction.Commit();
        return DeleteOutcome::Deleted;
    }

    protocol::ContentPage ListItems(const ListingQuery& query) override {
        protocol::ContentPage page;
        page.offset = query.offset;
        page.limit = query.limit;
        const std::string searchText =
            query.searchWords.empty() ? std::string() : database_.dialect.searchQuery(query.searchWords);

        // One statement gives the page and, in each row, the total: one snapshot, one round trip.
        // $1 viewer, $2 limit, $3 offset; the total's and the filters' parameters follow.
        std::vector<Param> params = {Text(query.viewerId), Integer(query.limit), Integer(query.offset)};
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
            const std::string filters = Filters(std::span(query.tagIds).subspan(1), searchText, "i", params);
            statement +=
                " FROM item_tags first JOIN items i ON i.seq = first.item_seq"
                " LEFT JOIN subscriptions s ON s.player_id = $1 AND s.item_seq = i.seq"
                " WHERE first.tag_id = " +
                firstTag + " AND " + kVisibleTo1 + filters + " ORDER BY first.item_seq DESC";
        }
        statement += " LIMIT $2 OFFSET $3";
        Pool::Lease connection = database_.pool->Acquire();
        connection->Run(statement, params, [&](const Row& row) {
            page.results.push_back(ItemFromRow(row));
            page.total = row.Integer(kItemColumnCount);
        });
        if (page.results.empty()) {
            // A page past the end has no row to carry the total.
            std::vector<Param> countParams = {Text(query.viewerId)};
            const std::string count = "SELECT " + TotalExpression(query, searchText, countParams);
            connection->Run(count, countParams, [&](const Row& row) { page.total = row.Integer(0); });
        }
        return page;
    }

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

    bool Unsubscribe(std::string_view id, std::string_view playerId) override {
        return ChangeSubscription(id, playerId, [&](Connection& connection, std::int64_t seq) {
            const std::array params = {Text(playerId), Integer(seq)};
            connection.Run("UPDATE subscriptions SET active = FALSE WHERE player_id = $1 AND item_seq = $2",
                           params);
        });
    }

    std::vector<protocol::Subscription> ListSubscriptions(std::string_view playerId, std::int64_t offset,
                                                          std::int64_t limit) override {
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
        connection->Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {},
                        [&](const Row& row) { version = row.Integer(0); });
        return static_cast<int>(version);
    }

   private:
    void Migrate() {
        static_assert(kSchemaVersion >= 1);
        if (database_.migrations.size() != static_cast<std::size_t>(kSchemaVersion)) {
            throw StoreError(StoreError::Kind::Internal, "migration list does not match the schema version");
        }
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        if (!database_.migrationLock.empty()) connection->Run(database_.migrationLock, {});
        connection->RunScript(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT "
            "NULL)");
        std::int64_t current = 0;
        connection->Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {},
                        [&](const Row& row) { current = row.Integer(0); });
        if (current > kSchemaVersion) {
            throw StoreError(StoreError::Kind::Internal,
                             "the database is at schema version " + std::to_string(current) +
                                 ", newer than this program's " + std::to_string(kSchemaVersion));
        }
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
        for (const std::string& tagId : tagIds) {
            params.push_back(Text(tagId));
            filters += " AND EXISTS (SELECT 1 FROM item_tags t WHERE t.item_seq = " + alias +
                       ".seq AND t.tag_id = $" + std::to_string(params.size()) + ")";
        }
        if (!searchText.empty()) {
            params.push_back(Text(searchText));
            filters += " AND " + database_.dialect.searchCondition(alias, static_cast<int>(params.size()));
        }
        return filters;
    }

    // The number of items of the listing that the viewer ($1) may see, as a scalar subquery.
    // Without a search and with at most one tag, the public part comes from the kept counts and
    // only the viewer's own private items are counted.
    std::string TotalExpression(const ListingQuery& query, const std::string& searchText,
                                std::vector<Param>& params) const {
        if (query.searchWords.empty() && query.tagIds.size() <= 1) {
            params.push_back(
                Text(query.tagIds.empty() ? std::string_view() : std::string_view(query.tagIds.front())));
            const std::string scope = "$" + std::to_string(params.size());
            return "((SELECT public_items FROM listing_counts WHERE scope = " + scope +
                   ") + (SELECT COUNT(*) FROM items c WHERE c.creator_id = $1 AND c.is_public = FALSE" +
                   (query.tagIds.empty()
                        ? std::string()
                        : " AND EXISTS (SELECT 1 FROM item_tags t WHERE t.item_seq = c.seq AND t.tag_id = " +
                              scope + ")") +
                   "))";
        }
        return "(SELECT COUNT(*) FROM items c WHERE (c.is_public = TRUE OR c.creator_id = $1)" +
               Filters(query.tagIds, searchText, "c", params) + ")";
    }

    // Keeps listing_counts in step with a public item that was added (+1) or removed (-1).
    static void CountPublic(Connection& connection, const std::vector<std::string>& tagIds,
                            std::int64_t change) {
        const std::array all = {Integer(change), Text("")};
        connection.Run("UPDATE listing_counts SET public_items = public_items + $1 WHERE scope = $2", all);
        for (const std::string& tagId : tagIds) {
            const std::array tag = {Integer(change), Text(tagId)};
            connection.Run("UPDATE listing_counts SET public_items = public_items + $1 WHERE scope = $2",
                           tag);
        }
    }

    template <typename Change>
    bool ChangeSubscription(std::string_view id, std::string_view playerId, const Change& change) {
        static const std::string visible = "SELECT i.seq FROM items i WHERE i.id = $2 AND " + kVisibleTo1;
        Pool::Lease connection = database_.pool->Acquire();
        Transaction transaction(*connection);
        std::optional<std::int64_t> seq;
        const std::array params = {Text(playerId), Text(id)};
        connection->Run(visible, params, [&](const Row& row) { seq = row.Integer(0); });
        if (!seq) return false;
        change(*connection, *seq);
        transaction.Commit();
        return true;
    }

    Database database_;
};

}  // namespace

std::unique_ptr<ContentStore> MakeStore(Database database) {
    return std::make_unique<SqlContentStore>(std::move(database));
}

}  // namespace sql

std::unique_ptr<ContentStore> OpenSqliteStore(const std::string& path) {
    return sql::MakeStore(sql::OpenSqlite(path));
}

std::unique_ptr<ContentStore> OpenPostgresStore(const std::string& url, int connections) {
    return sql::MakeStore(sql::OpenPostgres(url, connections));
}

std::unique_ptr<ContentStore> OpenStore(std::string_view database, int connections) {
    if (database.rfind("sqlite:", 0) == 0) return OpenSqliteStore(std::string(database.substr(7)));
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) {
        return OpenPostgresStore(std::string(database), connections);
    }
    throw StoreError(StoreError::Kind::Internal,
                     "unknown database kind (use sqlite:PATH or postgresql://...)");
}

}  // namespace vantorra::server
