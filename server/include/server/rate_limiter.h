#pragma once
// Request rate limits: one token bucket per key (a player or an address). A bucket holds up to
// perMinute requests and refills at perMinute a minute, so a burst of a minute's allowance is
// fine and a steady stream above the rate is refused. A request may weigh more than one (a big
// upload): it goes ahead while the bucket holds at least one request and takes its whole weight,
// leaving the bucket in debt that later requests wait for.
//
// The buckets live in the process: they are throttling hints, not data. Behind a load balancer
// each server process limits on its own.

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vantorra::server {

class RateLimiter {
   public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // perMinute 0 turns the limit off. The clock is injectable so tests can step time.
    explicit RateLimiter(int perMinute, Clock clock = &std::chrono::steady_clock::now);

    // Takes a request of the given weight from the key's bucket. Returns 0 when the request may
    // go ahead, otherwise the whole seconds (at least 1) until the bucket holds a request again.
    int Take(std::string_view key, double weight = 1.0);
    // Takes more weight for a request that went ahead already (a body that turned out long).
    void Charge(std::string_view key, double weight);

   private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point updated;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };

    void Prune(Shard& shard, std::chrono::steady_clock::time_point now);
    // The key's bucket, refilled up to now; the shard's mutex must be held.
    Bucket& Refilled(Shard& shard, std::string_view key, std::chrono::steady_clock::time_point now);

    double capacity_;
    double perSecond_;
    Clock clock_;
    std::array<Shard, 16> shards_;
};

}  // namespace vantorra::server
