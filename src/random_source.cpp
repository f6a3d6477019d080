#include "random_source.h"

#include <bit>

namespace {

uint64_t state[4];

uint64_t NextRandom() {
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

// SplitMix64 (Steele, Lea and Flood, 2014): its output function mixes every
// seed bit into every state bit, so seeds one second apart start unrelated
// streams, and it never fills the state with zeros.
uint64_t SplitMix64(uint64_t& counter) {
  uint64_t z = (counter += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

__extension__ typedef unsigned __int128 Uint128;

}  // namespace

void SeedRandomSource(int64_t seed) {
  uint64_t counter = static_cast<uint64_t>(seed);
  for (uint64_t& word : state) word = SplitMix64(counter);
}

// Lemire, "Fast Random Integer Generation in an Interval" (2019): the high
// word of random * bound is uniform over [0, bound) once the draws whose low
// word falls below 2^64 mod bound are rejected. The division that finds that
// remainder runs only when the low word is small enough to need it.
int64_t DrawBelow(int64_t bound) {
  const uint64_t range = static_cast<uint64_t>(bound);
  Uint128 product = static_cast<Uint128>(NextRandom()) * range;
  auto low = static_cast<uint64_t>(product);
  if (low < range) {
    const uint64_t threshold = (0 - range) % range;
    while (low < threshold) {
      product = static_cast<Uint128>(NextRandom()) * range;
      low = static_cast<uint64_t>(product);
    }
  }
  return static_cast<int64_t>(product >> 64);
}
