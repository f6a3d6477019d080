#include "random_source.h"

namespace {

// SplitMix64 (Steele, Lea and Flood, 2014): its output function mixes every
// seed bit into every state bit, so seeds one second apart start unrelated
// streams, and it never fills the state with zeros.
uint64_t SplitMix64(uint64_t& counter) {
  uint64_t z = (counter += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

}  // namespace

void SeedRandomSource(int64_t seed) {
  auto counter = static_cast<uint64_t>(seed);
  for (uint64_t& word : random_source_internal::state) word = SplitMix64(counter);
}
