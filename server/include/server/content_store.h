#pragma once
// Storage of the content service. Everything the service knows lives in the database behind a
// ContentStore, so several server processes can share one PostgreSQL database. Every write is
// one transaction; a call that returns has committed. All members are safe to call from many
// threads at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "online/protocol.h"

namespace vantorra::server {

// A storage failure. The HTTP layer turns the kind into a status.
class StoreError : public std::runtime_error {
   public:
    enum class Kind {
        Unavailable,  // the database cannot be reached or is busy beyond the wait limit (503)
        Conflict,     // the write collides with a concurrent change, e.g. the item was deleted (409)
        Internal,     // anything else (500)
    };
    StoreError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

   private:
    Kind kind_;
};

struct NewItem {
    std::string id;
    std::string name;
    std::string description;
    std::string customId;
    std::string creatorId;
    std::string createdAt;
    bool isPublic = false;
    std::vector<std::string> tagIds;  // known tags, no repeats
    std::string data;
    std::string etag;
};

struct ListingQuery {
    std::string viewerId;  // public items plus this player's own
    std::int64_t offset = 0;
    std::int64_t limit = 20;
    std::vector<std::string> tagIds;       // items carrying all of them
    std::vector<std::string> searchWords;  // items whose name or description holds every word (as a prefix)
};

struct ItemData {
    std::string etag;
    std::string bytes;         // empty when notModified
    bool notModified = false;  // the caller already holds these bytes
};

enum class DeleteOutcome { Deleted, NotFound, Forbidden };

class ContentStore {
   public:
    virtual ~ContentStore() = default;

    // Creates or renames the configured tags.
    virtual void EnsureTags(const std::vector<protocol::Tag>& tags) = 0;
    virtual std::vector<protocol::Tag> ListTags() = 0;

    // A new player with one session, known from now on by the token's digest.
    virtual void CreatePlayer(std::string_view playerId, std::string_view tokenHash,
                              std::string_view createdAt) = 0;
    virtual std::optional<std::string> FindPlayerByToken(std::string_view tokenHash) = 0;

    virtual void CreateItem(const NewItem& item) = 0;
    // The item when the viewer may see it (public or the viewer's own).
    virtual std::optional<protocol::ContentItem> GetItem(std::string_view id, std::string_view viewerId,
                                                         bool withStatistics) = 0;
    // The item's data when the viewer may see it; only the ETag when callerHas(etag) says the
    // caller holds that version already.
    virtual std::optional<ItemData> GetItemData(
        std::string_view id, std::string_view viewerId,
        const std::function<bool(std::string_view etag)>& callerHas) = 0;
    // Only the creator may delete; others get Forbidden when they can see the item, else NotFound.
    virtual DeleteOutcome DeleteItem(std::string_view id, std::string_view playerId) = 0;
    virtual protocol::ContentPage ListItems(const ListingQuery& query) = 0;

    // False when the viewer cannot see the item. Subscribing twice or unsubscribing when not
    // subscribed changes nothing and succeeds.
    virtual bool Subscribe(std::string_view id, std::string_view playerId, std::string_view createdAt) = 0;
    virtual bool Unsubscribe(std::string_view id, std::string_view playerId) = 0;
    // The player's subscriptions, newest item first.
    virtual std::vector<protocol::Subscription> ListSubscriptions(std::string_view playerId,
                                                                  std::int64_t offset,
                                                                  std::int64_t limit) = 0;

    // The schema version the database is at after the start-up migrations.
    virtual int SchemaVersion() = 0;
};

// Opens "sqlite:PATH" or a PostgreSQL URL and applies the pending schema migrations. Throws
// StoreError when the database cannot be opened or is newer than this program.
std::unique_ptr<ContentStore> OpenStore(std::string_view database, int connections);

std::unique_ptr<ContentStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<ContentStore> OpenPostgresStore(const std::string& url, int connections);

// The schema version this program writes.
inline constexpr int kSchemaVersion = 1;

}  // namespace vantorra::server
