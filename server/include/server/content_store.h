#pragma once
// Storage of the content service. Everything the service knows lives in the database behind a
// ContentStore, so several server processes can share one PostgreSQL database. Every write is
// one transaction; a call that returns has committed. All members are safe to call from many
// threads at once.

#include <chrono>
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
        Unavailable,  // the database cannot be reached, or stayed busy for the whole wait limit (503)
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
    std::string etag;
};

// The bytes of a new item, read once from the start in pieces, so that a large upload goes from
// its temporary file into the database without being held in memory.
class ItemDataSource {
   public:
    virtual ~ItemDataSource() = default;
    virtual std::int64_t size() const = 0;
    // Copies up to `capacity` of the next bytes and returns how many; 0 only at the end. Throws
    // StoreError when the bytes cannot be read.
    virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

// Data already in memory.
class TextDataSource final : public ItemDataSource {
   public:
    explicit TextDataSource(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::size_t Read(char* buffer, std::size_t capacity) override;

   private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
};

// Limits on what is stored; 0 means no limit. Counted in the database, so every server process
// on it enforces the same totals.
struct StorageQuota {
    std::int64_t itemsPerPlayer = 0;
    std::int64_t bytesPerPlayer = 0;  // data bytes of the player's items
    std::int64_t storedBytes = 0;     // data bytes of all items
};

enum class CreateOutcome {
    Created,
    PlayerItemsFull,  // the player has as many items as allowed
    PlayerBytesFull,  // the item's data would take the player past their bytes
    ServiceFull,      // the item's data would take the service past its stored bytes
};

// How many new players one client address may sign in: perWindow (0 = no limit) in each window
// of windowSeconds. The counts live in the database.
struct SignInAllowance {
    std::string addressKey;
    std::int64_t perWindow = 0;
    std::int64_t windowSeconds = 3600;
};

struct SignInOutcome {
    bool created = false;
    std::int64_t retryAfterSeconds = 0;  // when not created: until the address may again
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

    // A new player with one session, known from now on by the token's digest; unless the
    // address has signed in as many new players as its allowance grants in the current window.
    // nowSeconds is the time in seconds since 1970.
    virtual SignInOutcome CreatePlayer(std::string_view playerId, std::string_view tokenHash,
                                       std::string_view createdAt, std::int64_t nowSeconds,
                                       const SignInAllowance& allowance) = 0;
    // The player of a session that was used within maxIdleSeconds (0: any); an older one is
    // removed. Using it counts as use (recorded at most once an hour).
    virtual std::optional<std::string> FindPlayerByToken(std::string_view tokenHash, std::int64_t nowSeconds,
                                                         std::int64_t maxIdleSeconds) = 0;
    // Ends a session for good; false when there was none.
    virtual bool DeleteSession(std::string_view tokenHash) = 0;

    // Stores the item with its data unless a quota is full; nothing is stored then.
    virtual CreateOutcome CreateItem(const NewItem& item, ItemDataSource& data,
                                     const StorageQuota& quota) = 0;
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

// The longest a store call waits for the database (a free connection, SQLite's write lock,
// PostgreSQL's row locks) before it fails with StoreError::Kind::Unavailable.
inline constexpr std::chrono::milliseconds kDefaultDatabaseWait{5000};

// Opens "sqlite:PATH" or a PostgreSQL URL and applies the pending schema migrations. Throws
// StoreError when the database cannot be opened or is newer than this program.
std::unique_ptr<ContentStore> OpenStore(std::string_view database, int connections,
                                        std::chrono::milliseconds wait = kDefaultDatabaseWait);

std::unique_ptr<ContentStore> OpenSqliteStore(const std::string& path,
                                              std::chrono::milliseconds wait = kDefaultDatabaseWait);
std::unique_ptr<ContentStore> OpenPostgresStore(const std::string& url, int connections,
                                                std::chrono::milliseconds wait = kDefaultDatabaseWait);

// The schema version this program writes.
inline constexpr int kSchemaVersion = 2;

}  // namespace vantorra::server
