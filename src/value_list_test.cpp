#include "value_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// The largest values whose lists hold width bits a value: the smallest and
// the largest of them.
struct WidthBounds {
  int64_t smallest;
  int64_t largest;
};

WidthBounds LargestValuesOfWidth(unsigned width) {
  if (width == 0) return {1, 1};
  const int64_t smallest = (int64_t{1} << (width - 1)) + 1;
  return {smallest, width == 63 ? kMax : int64_t{1} << width};
}

// count values from 1 to largest: the extremes first, then a spread, so that
// every bit of a value is exercised.
std::vector<int64_t> ValuesUpTo(int64_t largest, int64_t count) {
  std::vector<int64_t> values;
  uint64_t mixer = static_cast<uint64_t>(largest) ^ static_cast<uint64_t>(count);
  for (int64_t i = 0; i < count; ++i) {
    mixer = mixer * 6364136223846793005u + 1442695040888963407u;
    const int64_t spread = static_cast<int64_t>(mixer % static_cast<uint64_t>(largest)) + 1;
    values.push_back(i % 3 == 0 ? largest : i % 3 == 1 ? 1 : spread);
  }
  return values;
}

// The values of a list, read back in order.
std::vector<int64_t> ReadBack(const ValueList& list) {
  std::vector<int64_t> values;
  ValueListReader reader = ReadValueList(list);
  uint64_t block[kValueBlockSize];
  for (size_t read = 0; (read = ReadValueBlock(reader, block)) != 0;) {
    for (size_t i = 0; i < read; ++i) values.push_back(static_cast<int64_t>(block[i]) + 1);
  }
  return values;
}

// Appends the values to a list of values up to largest and reads them back.
// An even count goes in by one AppendValues, as the throws do; an odd one
// a third a value at a time first, so that the last call begins inside a
// block.
std::vector<int64_t> RoundTrip(const std::vector<int64_t>& values, int64_t largest) {
  const auto count = static_cast<int64_t>(values.size());
  ValueList list;
  EXPECT_TRUE(ReserveValueList(list, count, largest));
  const size_t oneByOne = count % 2 == 0 ? 0 : values.size() / 3;
  size_t next = 0;
  for (; next < oneByOne;) AppendValues(list, 1, [&] { return values[next++]; });
  AppendValues(list, count - static_cast<int64_t>(oneByOne), [&] { return values[next++]; });
  EXPECT_EQ(ValueCount(list), static_cast<uint64_t>(count));

  std::vector<int64_t> readBack = ReadBack(list);
  if (list.width <= kMaxPairWidth) {
    std::vector<int64_t> readInPairs;
    ValueListReader pairReader = ReadValueList(list);
    uint64_t pairs[kValueBlockSize / 2];
    for (size_t read = 0; (read = ReadValuePairBlock(pairReader, pairs)) != 0;) {
      for (size_t i = 0; i < read; ++i) {
        const uint64_t pair = pairs[i / 2];
        readInPairs.push_back(
            static_cast<int64_t>(i % 2 == 0 ? pair & ((uint64_t{1} << list.width) - 1) : pair >> list.width) +
            1);
      }
    }
    EXPECT_EQ(readInPairs, values) << "in pairs";
  }
  ReleaseValueList(list);
  EXPECT_EQ(list.words, nullptr);
  return readBack;
}

// Every width, at counts on both sides of the first two block boundaries,
// with the smallest and largest value of each width as the largest.
TEST(ValueListTest, RoundTripsAtEveryWidth) {
  for (unsigned width = 0; width <= 63; ++width) {
    const WidthBounds bounds = LargestValuesOfWidth(width);
    for (const int64_t largest : {bounds.smallest, bounds.largest}) {
      for (int64_t count = 0; count <= 130; ++count) {
        const std::vector<int64_t> values = ValuesUpTo(largest, count);
        ASSERT_EQ(RoundTrip(values, largest), values)
            << "width " << width << ", largest " << largest << ", count " << count;
      }
    }
  }
}

// Two lists filled at once each read back their own values, in their
// packed blocks and in the block being filled.
TEST(ValueListTest, ListsHeldAtOnceKeepTheirOwnValues) {
  for (const int64_t count : {10, 100}) {
    ValueList ones;
    ValueList sixes;
    ASSERT_TRUE(ReserveValueList(ones, count, 6));
    ASSERT_TRUE(ReserveValueList(sixes, count, 6));
    for (int64_t i = 0; i < count; ++i) {
      AppendValues(ones, 1, [] { return int64_t{1}; });
      AppendValues(sixes, 1, [] { return int64_t{6}; });
    }
    EXPECT_EQ(ReadBack(ones), std::vector<int64_t>(static_cast<size_t>(count), 1)) << count;
    EXPECT_EQ(ReadBack(sixes), std::vector<int64_t>(static_cast<size_t>(count), 6)) << count;
    ReleaseValueList(ones);
    ReleaseValueList(sixes);
  }
}

#ifndef NDEBUG
// The preconditions that the callers keep, checked where assertions are on
// (not in a release build): a list of values below 1, and values past its
// room.
TEST(ValueListDeathTest, ChecksWhatItsCallersKeep) {
  EXPECT_DEATH(
      {
        ValueList list;
        ReserveValueList(list, 10, 0);
      },
      "largestValue >= 1");
  EXPECT_DEATH(
      {
        ValueList list;
        ReserveValueList(list, 1, 6);
        AppendValues(list, 1, [] { return int64_t{1}; });
        AppendValues(list, 1, [] { return int64_t{1}; });
      },
      "capacity");
  EXPECT_DEATH(
      {
        ValueList list;
        ReserveValueList(list, 100, 6);
        AppendValues(list, 101, [] { return int64_t{1}; });
      },
      "capacity");
}
#endif

// Each value takes the bits of the largest value less one, or from 57 bits a
// whole word, and the room holds the full blocks of 64 values only: the
// last, partial block stays in the list itself.
TEST(ValueListTest, TakesRoomForTheFullBlocksInTheirBits) {
  const struct {
    int64_t capacity;
    int64_t largest;
    unsigned width;
    size_t words;
  } cases[] = {
      {63, 20, 5, 0},
      {64, 20, 5, 5},
      {130, 20, 5, 10},
      {1000, 6, 3, 45},
      {64, 2, 1, 1},
      {1000000, 1, 0, 0},
      {64, 17, 5, 5},
      {64, 16, 4, 4},
      {200, int64_t{1} << 32, 32, 96},
      {64, int64_t{1} << 56, 56, 56},        // the widest packed values
      {64, (int64_t{1} << 56) + 1, 64, 64},  // whole words from 57 bits
      {128, kMax, 64, 128},
  };
  for (const auto& c : cases) {
    ValueList list;
    ASSERT_TRUE(ReserveValueList(list, c.capacity, c.largest)) << c.capacity << " of " << c.largest;
    EXPECT_EQ(list.width, c.width) << c.largest;
    EXPECT_EQ(list.wordCount, c.words) << c.capacity << " of " << c.largest;
    ReleaseValueList(list);
  }
}

// The room is judged on the packed size, so a count far past what eight
// bytes a value would allow is held when its values are narrow, and a
// one-faced die needs no room at all. The lists refused are larger than the
// address space of any machine (2^57 bytes with five-level paging), one of
// them of 2^64 + 256 bytes, which a size in 64 bits would take for 256.
TEST(ValueListTest, ReservesThePackedSize) {
  const struct {
    int64_t capacity;
    int64_t largest;
    bool held;
  } cases[] = {
      {kMax, 1, true},
      {kMax, 2, false},
      {int64_t{1} << 60, 20, false},  // 640 PiB
      {(int64_t{1} << 62) + 64, int64_t{1} << 32, false},
      {0, 20, true},
      {-5, 0, true},
  };
  for (const auto& c : cases) {
    ValueList list;
    EXPECT_EQ(ReserveValueList(list, c.capacity, c.largest), c.held) << c.capacity << " of " << c.largest;
    if (c.held) {
      EXPECT_EQ(list.wordCount, 0u);
    }
    ReleaseValueList(list);
  }
}

}  // namespace
