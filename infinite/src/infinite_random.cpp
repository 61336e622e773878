/*
 * Supplies the run's random numbers from one shared generator, seeded from the clock at first use.
 */
#include "infinite/infinite_random.h"

#include <chrono>
#include <random>

namespace vantorra {

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

}  // namespace

int InfiniteRandom::Range(int minInclusive, int maxInclusive) {
    // Both ends can be drawn; an empty or reversed range gives its lower end.
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxInclusive)(Generator());
}

float InfiniteRandom::Range(float min, float max) {
    // Negated so that a NaN bound also returns min.
    if (!(max > min)) return min;
    // uniform_real_distribution leaves out its upper end; the offsets may reach both ends.
    const float unit = std::uniform_real_distribution<float>(0.0f, 1.0f)(Generator());
    return min + (max - min) * unit;
}

// A count of 0 gives 0, so callers must rule out empty lists first.
int InfiniteRandom::Index(int count) { return count <= 1 ? 0 : Range(0, count - 1); }

void InfiniteRandom::InitState(uint32_t seed) { Generator().seed(seed); }

}  // namespace vantorra
