#include "line_writer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Sends standard output to an in-memory file for the length of a test, so
// that the lines can be read back.
class CapturedOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    capture_ = memfd_create("captured-output", 0);
    ASSERT_GE(capture_, 0);
    savedOutput_ = dup(STDOUT_FILENO);
    ASSERT_GE(dup2(capture_, STDOUT_FILENO), 0);
  }

  void TearDown() override {
    dup2(savedOutput_, STDOUT_FILENO);
    close(savedOutput_);
    close(capture_);
  }

  std::string Captured() const {
    std::string text(static_cast<size_t>(lseek(capture_, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(capture_, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(ftruncate(capture_, 0), 0);
    lseek(capture_, 0, SEEK_SET);
    return text;
  }

  // The list line of values, held in a list of values up to largest.
  std::string ListLineOf(const std::vector<int64_t>& values, int64_t largest) {
    ValueList list;
    EXPECT_TRUE(ReserveValueList(list, static_cast<int64_t>(values.size()), largest));
    size_t next = 0;
    AppendValues(list, static_cast<int64_t>(values.size()), [&] { return values[next++]; });
    WriteValueListLine(list);
    ReleaseValueList(list);
    return Captured();
  }

  int capture_ = -1;
  int savedOutput_ = -1;
};

std::string Expected(const std::vector<int64_t>& values) {
  std::string line = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0) line += ' ';
    line += std::to_string(values[i]);
  }
  return line + "]\n";
}

TEST_F(CapturedOutputTest, ValueLinesAreDecimal) {
  for (const int64_t value : {int64_t{0}, int64_t{7}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    WriteValueLine(value);
    EXPECT_EQ(Captured(), std::to_string(value) + "\n");
  }
}

TEST_F(CapturedOutputTest, ListLinesSeparateValuesBySingleSpaces) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const struct {
    std::vector<int64_t> values;
    int64_t largest;
  } lists[] = {
      {{}, 20},
      {{5}, 6},
      {{1, 20, 3}, 20},
      {{1, 1, 1}, 1},
      {{1, 9, 10, 99, 100, 9999, 10000, 123456789, kMax - 1, kMax}, kMax},
      // Values of seventeen digits and more, which may be written two at a
      // time: beside a shorter one, with one to three leading digits before
      // their last sixteen, and one left alone at the end.
      {{9999999999999999, 10000000000000000, 10000000000000000, 99999999999999999, 100000000000000000,
        999999999999999999, 1000000000000000000, kMax, 5000000000000000000},
       kMax},
  };
  for (const auto& list : lists) EXPECT_EQ(ListLineOf(list.values, list.largest), Expected(list.values));
}

// A long line goes out in pieces of a megabyte; whatever element falls last
// before a piece boundary, the line must come out whole.
TEST_F(CapturedOutputTest, LongListLinesSurvivePieceBoundaries) {
  const size_t pieceSize = size_t{1} << 20;
  for (size_t count = pieceSize / 2 - 12; count <= pieceSize / 2 + 2; ++count) {
    const std::vector<int64_t> values(count, 7);  // two bytes each with the space
    ASSERT_EQ(ListLineOf(values, 7), Expected(values)) << count;
  }
  std::vector<int64_t> mixed;
  for (int64_t i = 1; i <= 300000; ++i) mixed.push_back(i * i * i);
  EXPECT_EQ(ListLineOf(mixed, mixed.back()), Expected(mixed));
}

// Long lists of values of up to 6 bits are written two values at a time:
// every pair of values must come out as written one at a time, in lists of
// even and odd length, for every width on both sides of that limit.
TEST_F(CapturedOutputTest, NarrowListsWriteEveryPairOfValues) {
  for (const int64_t largest : {1, 2, 3, 4, 6, 20, 33, 64, 65, 128}) {
    std::vector<int64_t> values;
    for (int64_t k = 0; k < largest * largest; ++k) {
      values.push_back(k % largest + 1);
      values.push_back(k / largest + 1);
    }
    ASSERT_EQ(ListLineOf(values, largest), Expected(values)) << largest;
    values.push_back(largest);
    ASSERT_EQ(ListLineOf(values, largest), Expected(values)) << largest;
  }
}

// Each width of list has the writer made for its values (from a table up to
// 14 bits, up to eight digits up to 26, sixteen up to 53, and any above, on
// a processor with AVX2): at the widest of each and the narrowest past it,
// every ordered pair of digit counts up to the largest value, at every
// place in a group of four, must come out as the standard conversion has it.
TEST_F(CapturedOutputTest, EveryWidthWritesEveryLengthOfValue) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (const int64_t largest : {int64_t{1} << 14, int64_t{1} << 15, int64_t{1} << 26, int64_t{1} << 27,
                                int64_t{1} << 53, int64_t{1} << 54, kMax}) {
    std::vector<int64_t> ofEachLength;  // the least and the most of each digit count, and the largest
    for (int64_t least = 1; least <= largest; least = least > kMax / 10 ? kMax : least * 10) {
      ofEachLength.push_back(least);
      ofEachLength.push_back(least > kMax / 10 ? largest : std::min(largest, least * 10 - 1));
      if (least == kMax) break;
    }
    ofEachLength.push_back(largest);
    for (int64_t offset = 0; offset < 4; ++offset) {
      std::vector<int64_t> values(static_cast<size_t>(offset), 3);
      for (const int64_t first : ofEachLength) {
        for (const int64_t second : ofEachLength) {
          values.push_back(first);
          values.push_back(second);
        }
      }
      ASSERT_EQ(ListLineOf(values, largest), Expected(values))
          << "largest " << largest << ", offset " << offset;
    }
  }
}

}  // namespace
