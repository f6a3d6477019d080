#include "decimal_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "integer_text.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

std::string Formatted(int64_t value) {
  char digits[kMaxDecimalLength];
  return std::string(digits, FormatDecimal(value, digits));
}

std::string Expected(int64_t value) {
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

TEST(FormatDecimalTest, WritesTheExtremes) {
  EXPECT_EQ(Formatted(0), "0");
  EXPECT_EQ(Formatted(kMax), "9223372036854775807");
  EXPECT_EQ(Formatted(kMin), "-9223372036854775808");
}

// Every digit count, both sides of each power of ten, and a spread of others.
TEST(FormatDecimalTest, AgreesWithTheStandardConversion) {
  for (int64_t power = 1; power <= kMax / 10; power *= 10) {
    for (const int64_t value : {power - 1, power, power + 1, 10 * power - 1}) {
      EXPECT_EQ(Formatted(value), Expected(value));
      EXPECT_EQ(Formatted(-value), Expected(-value));
    }
  }
  uint64_t mixer = 1;
  for (int i = 0; i < 100000; ++i) {
    mixer = mixer * 6364136223846793005u + 1442695040888963407u;
    const auto value = static_cast<int64_t>(mixer >> (mixer % 64));
    ASSERT_EQ(Formatted(value), Expected(value));
    ASSERT_EQ(ReadInteger(Expected(value)).value, value);
  }
}

// The low sixteen digits of large values are split in blocks of eight by
// fixed-point multiplications; every block value is checked, in both blocks.
// Under emulation, where that takes minutes, a spread sample: every
// 9973rd block (a prime stride, so every digit takes every value in every
// place), and the last.
TEST(FormatDecimalTest, WritesEveryEightDigitBlock) {
#ifdef DICE_EMULATED
  constexpr int64_t kStride = 9973;
#else
  constexpr int64_t kStride = 1;
#endif
  constexpr int64_t kBlocks = 100000000;
  const auto check = [](int64_t block) {
    char expected[] = "1000000000000000000";
    for (int64_t place = 7, rest = block; place >= 0; --place, rest /= 10) {
      expected[3 + place] = expected[11 + place] = static_cast<char>('0' + rest % 10);
    }
    char digits[kMaxDecimalLength];
    const int64_t value = 1000000000000000000 + block * 100000000 + block;
    ASSERT_EQ(std::string_view(digits, FormatDecimal(value, digits)), expected) << value;
  };
  for (int64_t block = 0; block < kBlocks; block += kStride) check(block);
  check(kBlocks - 1);
}

}  // namespace
