#ifndef DICE_INTEGER_TEXT_H
#define DICE_INTEGER_TEXT_H

#include <cstdint>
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

#endif  // DICE_INTEGER_TEXT_H
