#include "random_source.h"

#include <bit>

namespace {

// The generator's state. Its address is never taken, so the compiler knows
// that no store through a pointer (a value put in a list) can change it and
// keeps it in registers while the throws are made, once the draw is inlined
// into their loop by the link-time optimisation of the release build.
uint64_t state[4];

// SplitMix64 (Steele, Lea and Flood, 2014): its output function mixes every
// seed bit into every state bit, so seeds one second apart start unrelated
// streams, and it never fills the state with zeros.
uint64_t SplitMix64(uint64_t& counter) {
  uint64_t z = (counter += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

// xoshiro256** (Blackman and Vigna, 2018). Forced inline, as -O2 would not
// inline it into the throws' loop and its state would leave the registers.
[[gnu::always_inline]] inline uint64_t NextRandom() {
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

// The 128-bit product of a and b, in two words.
struct Product {
  uint64_t high;
  uint64_t low;
};

#if defined(__SIZEOF_INT128__)
Product Multiply(uint64_t a, uint64_t b) {
  __extension__ using Uint128 = unsigned __int128;
  const Uint128 product = static_cast<Uint128>(a) * b;
  return {static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product)};
}
#else
// On 32-bit machines, from the four products of the 32-bit halves.
Product Multiply(uint64_t a, uint64_t b) {
  const uint64_t aLow = a & 0xFFFFFFFF;
  const uint64_t aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFFFFFF;
  const uint64_t bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow;
  const uint64_t highLow = aHigh * bLow;
  const uint64_t lowHigh = aLow * bHigh;
  const uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFF) + (lowHigh & 0xFFFFFFFF);
  return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFF)};
}
#endif

}  // namespace

void SeedRandomSource(int64_t seed) {
  auto counter = static_cast<uint64_t>(seed);
  for (int i = 0; i < 4; ++i) state[i] = SplitMix64(counter);
}

// Lemire, "Fast Random Integer Generation in an Interval" (2019): the high
// word of random * bound is uniform over [0, bound) once the draws whose low
// word falls below 2^64 mod bound are rejected. Comparing with the threshold
// itself, rather than first with the bound as the paper does to put off the
// division, keeps the branch predictable for bounds near 2^63, where half of
// the low words lie below the bound but almost none below the threshold.
DrawBound MakeDrawBound(int64_t bound) {
  // Nothing is ever drawn below 0, but its bound must not divide by zero.
  const auto range = static_cast<uint64_t>(bound);
  return {range, range == 0 ? 0 : (0 - range) % range};
}

int64_t DrawBelow(const DrawBound& bound) {
  Product product{};
  do {
    product = Multiply(NextRandom(), bound.range);
  } while (product.low < bound.threshold);
  return static_cast<int64_t>(product.high);
}
