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

// With GCC on x86-64, the list line of wide values has a version for
// processors with AVX2, which writes them two at a time.
#if defined(__x86_64__) && !defined(__clang__)
#define DICE_WIDE_DECIMAL_PAIRS 1
#else
#define DICE_WIDE_DECIMAL_PAIRS 0
#endif

#if DICE_WIDE_DECIMAL_PAIRS
// The least value of seventeen digits or more.
inline constexpr uint64_t kWideDecimalsFrom = 10000000000000000;

// Writes first and second, both from kWideDecimalsFrom up, as two elements
// of a list, and returns their length: the lower sixteen digits of both in
// one pass of AVX2's instructions. For processors with AVX2 only. out must
// have room for 2 * (kMaxDecimalLength + 1) characters.
[[gnu::target("avx2")]] size_t FormatTwoWideDecimalsAndSpaces(uint64_t first, uint64_t second, char* out);
#endif

#endif  // DICE_DECIMAL_WRITER_H
