#ifndef DICE_INTEGER_TEXT_H
#define DICE_INTEGER_TEXT_H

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

// Writes value in decimal at out, without a terminator, and returns its
// length. out must have room for kMaxDecimalLength characters: the digits
// go out in blocks of eight, and bytes past the returned length may be
// overwritten.
size_t FormatDecimal(int64_t value, char* out);

// The decimal form of value, for messages.
std::string DecimalText(int64_t value);

#endif  // DICE_INTEGER_TEXT_H
