#include "random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

std::vector<int64_t> Draws(int64_t seed, int64_t bound, int count) {
  SeedRandomSource(seed);
  std::vector<int64_t> draws;
  draws.reserve(static_cast<size_t>(count));
  const DrawBound below = MakeDrawBound(bound);
  for (int i = 0; i < count; ++i) draws.push_back(DrawBelow(below));
  return draws;
}

TEST(RandomSourceTest, SameSeedGivesTheSameDraws) {
  EXPECT_EQ(Draws(1766275200, 20, 1000), Draws(1766275200, 20, 1000));
  EXPECT_EQ(Draws(-1, kMax, 1000), Draws(-1, kMax, 1000));
}

// Every bit of the seed counts: the seeds that differ from one in a single
// bit, any of the 64 (a second apart, or centuries), each give draws of
// their own. A seeding that dropped or folded some bits would repeat one.
TEST(RandomSourceTest, EverySeedBitChangesTheDraws) {
  const int64_t seed = 1766275200;
  std::set<std::vector<int64_t>> streams = {Draws(seed, 20, 32)};
  for (int bit = 0; bit < 64; ++bit) {
    const int64_t flipped = seed ^ static_cast<int64_t>(uint64_t{1} << bit);
    EXPECT_TRUE(streams.insert(Draws(flipped, 20, 32)).second) << bit;
  }
}

TEST(RandomSourceTest, DrawsStayBelowTheBound) {
  SeedRandomSource(7);
  for (const int64_t bound : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{6}, int64_t{20}, int64_t{1} << 62,
                              (int64_t{1} << 62) + 1, kMax - 1, kMax}) {
    const DrawBound below = MakeDrawBound(bound);
    for (int i = 0; i < 10000; ++i) {
      const int64_t draw = DrawBelow(below);
      ASSERT_GE(draw, 0) << bound;
      ASSERT_LT(draw, bound) << bound;
    }
  }
}

// Pearson's chi-square over the faces of small dice. The seed is fixed, so
// the statistic is too; the limit lies far out in the tail (p < 1e-6), where
// a skewed draw lands and a fair one does not.
TEST(RandomSourceTest, SmallDiceAreFair) {
  const struct {
    int64_t bound;
    double limit;  // chi-square critical value for bound - 1 degrees of freedom
  } dice[] = {{2, 24.0}, {6, 35.9}, {20, 64.0}, {100, 181.0}};
  SeedRandomSource(20261221);
  for (const auto& die : dice) {
    const int perFace = 20000;
    std::vector<int> counts(static_cast<size_t>(die.bound));
    const DrawBound below = MakeDrawBound(die.bound);
    for (int64_t i = 0; i < die.bound * perFace; ++i) ++counts[static_cast<size_t>(DrawBelow(below))];
    double chiSquare = 0;
    for (const int count : counts) chiSquare += double(count - perFace) * (count - perFace) / perFace;
    EXPECT_LT(chiSquare, die.limit) << die.bound;
  }
}

// With bound 3 * 2^61, 2^64 = 2 * bound + 2^62: reducing a 64-bit word modulo
// the bound would put 9/16 of the draws, not half, in the lower half; and
// without rejecting the draws below the threshold, 2^64 mod bound, the
// multiplication's high word would give the residue 2 mod 3 a quarter of the
// draws instead of a third.
TEST(RandomSourceTest, LargeBoundHasNoBias) {
  const int64_t bound = int64_t{3} << 61;
  SeedRandomSource(42);
  const int count = 400000;
  const DrawBound below = MakeDrawBound(bound);
  int lowerHalf = 0;
  int residues[3] = {};
  for (int i = 0; i < count; ++i) {
    const int64_t draw = DrawBelow(below);
    lowerHalf += draw < bound / 2 ? 1 : 0;
    ++residues[draw % 3];
  }
  EXPECT_NEAR(double(lowerHalf) / count, 0.5, 0.005);
  for (int residue = 0; residue < 3; ++residue) {
    EXPECT_NEAR(double(residues[residue]) / count, 1.0 / 3, 0.005) << residue;
  }
}

// Every one of the 63 bits of a draw below 2^63 - 1 varies: a generator of
// fewer bits or a floating-point scaling would leave the low bits fixed.
TEST(RandomSourceTest, FullRangeDrawsUseAllBits) {
  SeedRandomSource(99);
  const int count = 20000;
  const DrawBound full = MakeDrawBound(kMax);
  int64_t setCounts[63] = {};
  for (int i = 0; i < count; ++i) {
    const int64_t draw = DrawBelow(full);
    for (int bit = 0; bit < 63; ++bit) setCounts[bit] += (draw >> bit) & 1;
  }
  for (int bit = 0; bit < 63; ++bit) EXPECT_NEAR(double(setCounts[bit]) / count, 0.5, 0.02) << bit;
}

}  // namespace
