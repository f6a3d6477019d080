#ifndef DICE_INTEGER_TEXT_H
#define DICE_INTEGER_TEXT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Why a text was not accepted as an integer.
enum class IntegerError { kNone, kParse, kRange };

struct IntegerReading {
  int64_t value;
  IntegerError error;
};

// Reads a signed 64-bit integer: an optional sign, then decimal digits, or
// hexadecimal, binary or octal ones after 0x, 0b or 0o (either case), or
// octal after a leading 0. Underscores may stand between digits.
IntegerReading ReadInteger(std::string_view text);

// "parse error" or "value out of range".
std::string_view IntegerErrorText(IntegerError error);

// "-9223372036854775808" is the longest decimal form.
inline constexpr size_t kMaxDecimalLength = 20;

// The decimal forms of the values below 10^4: the digits in the low bytes,
// so that they read in order in memory, then a space, and the count of the
// digits in the top byte. One copy of eight bytes writes a small value, and
// the space that follows it in a list.
inline constexpr size_t kSmallDecimals = 10000;
inline constexpr std::array<uint64_t, kSmallDecimals> kSmallDecimalForms = [] {
  std::array<uint64_t, kSmallDecimals> forms{};
  for (uint64_t value = 0; value < kSmallDecimals; ++value) {
    uint64_t digits = 0;
    uint64_t count = 0;
    for (uint64_t rest = value; count == 0 || rest != 0; rest /= 10) {
      digits = (digits << 8) | ('0' + rest % 10);
      ++count;
    }
    forms[value] = digits | (uint64_t{' '} << (8 * count)) | (count << 56);
  }
  return forms;
}();

// Writes value in decimal at out, without a terminator, and returns its
// length. out must have room for kMaxDecimalLength characters: the digits
// go out in blocks of eight, and bytes past the returned length may be
// overwritten.
size_t FormatDecimal(int64_t value, char* out);

// The decimal form of value, for messages.
std::string DecimalText(int64_t value);

#endif  // DICE_INTEGER_TEXT_H
