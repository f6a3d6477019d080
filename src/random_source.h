#ifndef DICE_RANDOM_SOURCE_H
#define DICE_RANDOM_SOURCE_H

#include <cstdint>

// The process-wide pseudo-random source: xoshiro256** (Blackman and Vigna,
// "Scrambled linear pseudorandom number generators", 2018). For a given seed
// the sequence of draws is fixed.

// Sets the generator's whole state from seed.
void SeedRandomSource(int64_t seed);

// A number drawn uniformly from [0, bound), for bound from 1 to INT64_MAX.
int64_t DrawBelow(int64_t bound);

#endif  // DICE_RANDOM_SOURCE_H
