#pragma once
// The random numbers of the infinite mode: pattern and family choices, spawn offsets, mode
// switches, palettes and the mode timer all draw from one generator, so a run can be repeated
// exactly by seeding it (tests and the benchmark do). Main thread only.

#include <cstdint>

namespace vantorra {

class InfiniteRandom {
   public:
    // A whole number from `minInclusive` to `maxInclusive`, both included, uniformly.
    static int Range(int minInclusive, int maxInclusive);
    // A float in [min, max], uniformly.
    static float Range(float min, float max);
    // An index into a list of `count` entries (0 when count is 0 or less).
    static int Index(int count);
    // Restarts the sequence: the same seed gives the same numbers. Until first seeded the
    // generator starts from a seed of the clock.
    static void InitState(uint32_t seed);
};

}  // namespace vantorra
