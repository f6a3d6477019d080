#ifndef DICE_RANDOM_SOURCE_H
#define DICE_RANDOM_SOURCE_H

#include <cstdint>

// The process-wide pseudo-random source: xoshiro256** (Blackman and Vigna,
// "Scrambled linear pseudorandom number generators", 2018). For a given seed
// the sequence of draws is fixed.

// Sets the generator's whole state from seed.
void SeedRandomSource(int64_t seed);

// A bound of draws, from 1 to INT64_MAX, with its rejection threshold
// (2^64 mod bound), worked out once for all the draws below it.
struct DrawBound {
  uint64_t range;
  uint64_t threshold;
};

DrawBound MakeDrawBound(int64_t bound);

// A number drawn uniformly from [0, bound).
int64_t DrawBelow(const DrawBound& bound);

#endif  // DICE_RANDOM_SOURCE_H
