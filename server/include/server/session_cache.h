#pragma once
// Which player a session token belongs to, remembered for a moment so that a signed-in request
// does not ask the database first. A session never changes once made, so every server process
// remembers the same answer; an entry is forgotten after maxAge, so a session that ends (revoked
// through another process, expired, removed by an operator) stops working within that time.

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vantorra::server {

class SessionCache {
   public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    SessionCache(std::chrono::seconds maxAge, std::size_t capacity, Clock clock);

    std::optional<std::string> Find(const std::string& tokenHash);
    void Remember(const std::string& tokenHash, const std::string& playerId);
    void Forget(const std::string& tokenHash);

   private:
    struct Entry {
        std::string playerId;
        std::chrono::steady_clock::time_point added;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
    };
    Shard& ShardOf(const std::string& tokenHash);

    std::chrono::seconds maxAge_;
    std::size_t capacityPerShard_;
    Clock clock_;
    std::array<Shard, 16> shards_;
};

}  // namespace vantorra::server
