#ifndef DICE_DECIMAL_WRITER_H
#define DICE_DECIMAL_WRITER_H

#include <cstddef>
#include <cstdint>

// "-9223372036854775808" is the longest decimal form.
inline constexpr size_t kMaxDecimalLength = 20;

// Writes value in decimal at out, without a terminator, and returns its
// length. out must have room for kMaxDecimalLength characters: the digits
// go out in blocks of eight, and bytes past the returned length may be
// overwritten.
size_t FormatDecimal(int64_t value, char* out);

// Writes value in decimal and a space at out, as one element of a list, and
// returns the length with the space. out must have room for
// kMaxDecimalLength + 1 characters, of which those past the returned length
// may be overwritten.
size_t FormatDecimalAndSpace(uint64_t value, char* out);

#endif  // DICE_DECIMAL_WRITER_H
