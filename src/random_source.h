#ifndef DICE_RANDOM_SOURCE_H
#define DICE_RANDOM_SOURCE_H

#include <bit>
#include <cstdint>

// The process-wide pseudo-random source: xoshiro256** (Blackman and Vigna,
// "Scrambled linear pseudorandom number generators", 2018). For a given seed
// the sequence of draws is fixed.

// Sets the generator's whole state from seed.
void SeedRandomSource(int64_t seed);

// A number drawn uniformly from [0, bound), for bound from 1 to INT64_MAX.
inline int64_t DrawBelow(int64_t bound);

// The draw is inline: it is the inner step of every throw.
namespace random_source_internal {

inline uint64_t state[4];

inline uint64_t NextRandom() {
  const uint64_t result = std::rotl(state[1] * 5, 7) * 9;
  const uint64_t shifted = state[1] << 17;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= shifted;
  state[3] = std::rotl(state[3], 45);
  return result;
}

// The bound of the last draw and 2^64 mod that bound, the rejection
// threshold: worked out once per bound, not once per draw.
inline uint64_t thresholdRange = 0;
inline uint64_t threshold = 0;

__extension__ typedef unsigned __int128 Uint128;

}  // namespace random_source_internal

// Lemire, "Fast Random Integer Generation in an Interval" (2019): the high
// word of random * bound is uniform over [0, bound) once the draws whose low
// word falls below 2^64 mod bound are rejected. Comparing with the threshold
// itself, rather than first with the bound as the paper does to put off the
// division, keeps the branch predictable for bounds near 2^63, where half of
// the low words lie below the bound but almost none below the threshold.
inline int64_t DrawBelow(int64_t bound) {
  namespace internal = random_source_internal;
  const auto range = static_cast<uint64_t>(bound);
  if (range != internal::thresholdRange) [[unlikely]] {
    internal::thresholdRange = range;
    internal::threshold = (0 - range) % range;
  }
  internal::Uint128 product = static_cast<internal::Uint128>(internal::NextRandom()) * range;
  while (static_cast<uint64_t>(product) < internal::threshold) [[unlikely]] {
    product = static_cast<internal::Uint128>(internal::NextRandom()) * range;
  }
  return static_cast<int64_t>(product >> 64);
}

#endif  // DICE_RANDOM_SOURCE_H
