/*
 * Remembers which player a session token's hash belongs to, in shards that each have their own
 * mutex, so requests on different shards do not block one another. An entry that is too old is
 * dropped when Find meets it.
 */
#include "server/session_cache.h"

namespace vantorra::server {

// A capacity of 100 gives 100 / 16 + 1 = 7 entries a shard; the + 1 keeps a small capacity from
// becoming zero.
SessionCache::SessionCache(std::chrono::seconds maxAge, std::size_t capacity, Clock clock)
    : maxAge_(maxAge), capacityPerShard_(capacity / 16 + 1), clock_(std::move(clock)) {}

SessionCache::Shard& SessionCache::ShardOf(const std::string& tokenHash) {
    return shards_[std::hash<std::string>{}(tokenHash) % shards_.size()];
}

std::optional<std::string> SessionCache::Find(const std::string& tokenHash) {
    Shard& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.entries.find(tokenHash);
    if (found == shard.entries.end()) return std::nullopt;
    // Age counts from Remember; a hit does not renew it.
    if (clock_() - found->second.added > maxAge_) {
        shard.entries.erase(found);
        return std::nullopt;
    }
    return found->second.playerId;
}

void SessionCache::Remember(const std::string& tokenHash, const std::string& playerId) {
    Shard& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    // A full shard starts over: the sessions in use come back on their next request.
    if (shard.entries.size() >= capacityPerShard_) shard.entries.clear();
    shard.entries[tokenHash] = Entry{playerId, clock_()};
}

void SessionCache::Forget(const std::string& tokenHash) {
    Shard& shard = ShardOf(tokenHash);
    std::lock_guard lock(shard.mutex);
    shard.entries.erase(tokenHash);
}

}  // namespace vantorra::server
