/*
 * Limits how often a key may act, with a token bucket per key that refills over time. Take and
 * Charge hash the key to a shard, lock it and bring the bucket up to date through Refilled before
 * subtracting. A capacity of zero or less switches limiting off.
 */
#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace vantorra::server {

namespace {
constexpr std::size_t kPruneAbove = 4096;  // buckets per shard before full ones are forgotten
}

RateLimiter::RateLimiter(int perMinute, Clock clock)
    : capacity_(perMinute), perSecond_(perMinute / 60.0), clock_(std::move(clock)) {}

RateLimiter::Bucket& RateLimiter::Refilled(Shard& shard, std::string_view key,
                                           std::chrono::steady_clock::time_point now) {
    auto found = shard.buckets.find(std::string(key));
    if (found == shard.buckets.end()) {
        // Pruning comes before the insertion, as a new bucket is full and would be erased at once.
        if (shard.buckets.size() >= kPruneAbove) Prune(shard, now);
        found = shard.buckets.emplace(std::string(key), Bucket{capacity_, now}).first;
    }
    Bucket& bucket = found->second;
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    // Callers read now before locking, so another thread may have stored a later time; the clamp
    // keeps that from removing tokens.
    bucket.tokens = std::min(capacity_, bucket.tokens + std::max(0.0, elapsed) * perSecond_);
    bucket.updated = now;
    return bucket;
}

// Returns 0 when admitted, otherwise whole seconds to wait. One token admits any weight, so the
// balance may go negative: at 1 token a second, weight 5 on a balance of 1 leaves -4 and a wait of
// 5.
int RateLimiter::Take(std::string_view key, double weight) {
    if (capacity_ <= 0) return 0;
    const auto now = clock_();
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    Bucket& bucket = Refilled(shard, key, now);
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= weight;
        return 0;
    }
    return std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond_)));
}

// Subtracts without refusing; the debt delays later calls of Take.
void RateLimiter::Charge(std::string_view key, double weight) {
    if (capacity_ <= 0 || weight <= 0) return;
    const auto now = clock_();
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    Refilled(shard, key, now).tokens -= weight;
}

void RateLimiter::Prune(Shard& shard, std::chrono::steady_clock::time_point now) {
    // A bucket that has refilled completely behaves exactly like a new one, so forgetting it
    // changes no decision.
    std::erase_if(shard.buckets, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
        return entry.second.tokens + elapsed * perSecond_ >= capacity_;
    });
}

}  // namespace vantorra::server
