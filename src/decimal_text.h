#ifndef DICE_DECIMAL_TEXT_H
#define DICE_DECIMAL_TEXT_H

#include <cstddef>
#include <cstdint>

// An integer written as decimal text.

// "-9223372036854775808" is the longest decimal form.
inline constexpr size_t kMaxDecimalLength = 20;

// Writes value in decimal at out, without a terminator, and returns its
// length. out must have room for kMaxDecimalLength characters: the digits
// go out in blocks of eight, and bytes past the returned length may be
// overwritten.
size_t FormatDecimal(int64_t value, char* out);

#endif  // DICE_DECIMAL_TEXT_H
