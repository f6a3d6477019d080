/*
 * Runs ReadInteger over two tables of texts, one of accepted forms with their values and one of
 * refusals with their reasons, then checks the wording IntegerErrorText gives. Both tables share
 * one row type and are walked with EXPECT checks, so a failing row is reported with its text and
 * the rows after it still run.
 */
#include "integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr IntegerError kOk = IntegerError::kNone;
constexpr IntegerError kParse = IntegerError::kParse;
constexpr IntegerError kRange = IntegerError::kRange;

struct ReadCase {
  const char* text;
  int64_t value;
  IntegerError error;
};

// The underscore rows rest on the prefix counting as a digit: "0_7" is read as octal "_7" after
// its leading 0, but the placement check sees the whole "0_7", where the underscore stands between
// two characters. For kMin the magnitude is 2^63, one more than kMax, which is accepted only after
// a minus sign.
TEST(ReadIntegerTest, ReadsEveryForm) {
  // clang-format off
  const ReadCase cases[] = {
      {"0", 0, kOk},          {"7", 7, kOk},           {"+7", 7, kOk},
      {"-7", -7, kOk},        {"-0", 0, kOk},          {"00", 0, kOk},
      {"010", 8, kOk},        {"0777", 511, kOk},      {"0x10", 16, kOk},
      {"0X1f", 31, kOk},      {"0xAbC", 0xABC, kOk},   {"-0x10", -16, kOk},
      {"0b101", 5, kOk},      {"0B11", 3, kOk},        {"0o17", 15, kOk},
      {"0O17", 15, kOk},      {"1_000", 1000, kOk},    {"0_7", 7, kOk},
      {"0x_1", 1, kOk},       {"0b_1_0", 2, kOk},      {"0o_7", 7, kOk},
      {"-1_0", -10, kOk},     {"9223372036854775807", kMax, kOk},
      {"-9223372036854775808", kMin, kOk},
      {"0x7fffffffffffffff", kMax, kOk},
      {"-0x8000000000000000", kMin, kOk},
      {"0b111111111111111111111111111111111111111111111111111111111111111", kMax, kOk},
  };
  // clang-format on
  for (const ReadCase& c : cases) {
    const IntegerReading reading = ReadInteger(c.text);
    EXPECT_EQ(reading.error, kOk) << c.text;
    EXPECT_EQ(reading.value, c.value) << c.text;
  }
}

// "0x" is too short to count as a hexadecimal prefix, so it is read as octal and fails at the x.
// In "18446744073709551616" the last digit finds 1844674407370955161 already held, above the bound
// (2^64 - 1 - 6) / 10 = 1844674407370955160, so the range error comes before any later character
// is seen.
TEST(ReadIntegerTest, RejectsWithTheReasonOfTheFirstFailedCheck) {
  // clang-format off
  const ReadCase cases[] = {
      // Nothing to read, or a sign too many.
      {"", 0, kParse}, {"+", 0, kParse}, {"-", 0, kParse}, {"+-5", 0, kParse}, {"--5", 0, kParse},
      // Not a digit of the base.
      {"08", 0, kParse}, {"0x", 0, kParse}, {"0b", 0, kParse}, {"0o", 0, kParse},
      {"0b2", 0, kParse}, {"0o8", 0, kParse}, {"0x1g", 0, kParse}, {"1a", 0, kParse},
      {"1e3", 0, kParse}, {" 7", 0, kParse}, {"7 ", 0, kParse}, {"\xd9\xa3", 0, kParse},
      // Misplaced underscores.
      {"_7", 0, kParse}, {"7_", 0, kParse}, {"1__0", 0, kParse}, {"0_", 0, kParse},
      {"0x_", 0, kParse}, {"-_7", 0, kParse}, {"_", 0, kParse},
      // Beyond the signed 64-bit range.
      {"9223372036854775808", 0, kRange}, {"-9223372036854775809", 0, kRange},
      {"18446744073709551615", 0, kRange}, {"0x8000000000000000", 0, kRange},
      // Growing past 2^64 - 1 fails at once, whatever follows ...
      {"18446744073709551616", 0, kRange}, {"99999999999999999999x", 0, kRange},
      {"0x10000000000000000_", 0, kRange},
      // ... while a bad digit within that bound is seen first, and misplaced
      // underscores are judged before the signed range.
      {"9223372036854775808x", 0, kParse}, {"9223372036854775808_", 0, kParse},
  };
  // clang-format on
  for (const ReadCase& c : cases) {
    // Only the reason is compared, so the 0 in each row is just a filler; the quotes make empty
    // and blank-edged texts visible in a failure message.
    EXPECT_EQ(ReadInteger(c.text).error, c.error) << '"' << c.text << '"';
  }
}

TEST(IntegerErrorTextTest, NamesTheReason) {
  // IntegerErrorText gives this wording for every error but kRange.
  EXPECT_EQ(IntegerErrorText(kParse), "parse error");
  EXPECT_EQ(IntegerErrorText(kRange), "value out of range");
}

}  // namespace
