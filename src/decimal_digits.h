#ifndef DICE_DECIMAL_DIGITS_H
#define DICE_DECIMAL_DIGITS_H

// The steps that write an integer's decimal digits, shared by the decimal
// text of a value and the list's element writers. Private to those two:
// like the vector steps they use, each file that includes them has its own
// copy.

#if defined(__SSE2__)
#include "decimal_lanes.h"
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr uint64_t kTenToThe8 = 100000000;
inline constexpr uint64_t kTenToThe16 = kTenToThe8 * kTenToThe8;

// The values whose decimal forms are in a table: those up to 2^14, of five
// digits.
inline constexpr uint64_t kSmallDecimalsUpTo = uint64_t{1} << 14;

// The decimal forms of the values up to kSmallDecimalsUpTo: the digits in
// the low bytes, so that they read in order in memory, then a space, and
// the count of the digits in the top byte. One copy of eight bytes writes
// a small value, and the space that follows it in a list.
inline constexpr std::array<uint64_t, kSmallDecimalsUpTo + 1> kSmallDecimalForms = [] {
  std::array<uint64_t, kSmallDecimalsUpTo + 1> forms{};
  for (size_t value = 0; value <= kSmallDecimalsUpTo; ++value) {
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

inline constexpr uint64_t kAsciiZeros = 0x3030303030303030;

namespace {

// The helpers below are forced inline: in an -O2 build, as distributions
// make, GCC would otherwise call them from the loop that writes the list
// line.

// Stores word at out with its lowest byte first, whatever the machine's byte
// order: the text below is laid out in the bytes of a word from its low end,
// the first character lowest. On a little-endian machine this is a copy.
[[gnu::always_inline]] inline void StoreLowByteFirst(uint64_t word, char* out) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(out, &word, sizeof word);
}

// The eight decimal digits of n < 10^8 as byte values 0 to 9, the most
// significant in the lowest byte, so that in memory they read in order. The
// halves, quarters and eighths are split in all lanes of the word at once,
// by multiplications that divide exactly within their range: * 10486 >> 20
// by 100 below 10^4, * 103 >> 10 by 10 below 100.
[[gnu::always_inline]] inline uint64_t EightDigitValues(uint64_t n) {
  uint64_t lanes = (n / 10000) | ((n % 10000) << 32);
  const uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007F;
  lanes = hundreds | ((lanes - hundreds * 100) << 16);
  const uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;
  return tens | ((lanes - tens * 10) << 8);
}

// Writes n < 10^8 without leading zeros (a lone 0 for zero) as eight bytes,
// of which the returned count are the digits.
[[gnu::always_inline]] inline size_t WriteLeadingDigits(uint64_t n, char* out) {
  const uint64_t digits = EightDigitValues(n);
  const int leadingZeros = digits == 0 ? 7 : std::countr_zero(digits) / 8;
  StoreLowByteFirst((digits >> (8 * leadingZeros)) + kAsciiZeros, out);
  return static_cast<size_t>(8 - leadingZeros);
}

// Writes n <= kSmallDecimalsUpTo without leading zeros as eight bytes, of
// which the returned count are the digits.
[[gnu::always_inline]] inline size_t WriteSmallDecimal(uint64_t n, char* out) {
  const uint64_t form = kSmallDecimalForms[static_cast<size_t>(n)];
  StoreLowByteFirst(form, out);
  return static_cast<size_t>(form >> 56);
}

// Writes n < 10^8 as exactly eight digits.
[[gnu::always_inline]] inline void WriteEightDigits(uint64_t n, char* out) {
  StoreLowByteFirst(EightDigitValues(n) + kAsciiZeros, out);
}

#if defined(__SSE2__)
// Writes n < 10^16 as exactly sixteen digits: the lower digits of every
// value from 10^16 up, which are most of the throws of a huge die.
[[gnu::always_inline]] inline void WriteSixteenDigits(uint64_t n, char* out) {
  const uint64_t high = n / kTenToThe8;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   Sse2Lanes::CharactersOfBlocks(Sse2Lanes::Blocks(high, n - high * kTenToThe8)));
}
#else
// Without SSE2, in two blocks of eight.
[[gnu::always_inline]] inline void WriteSixteenDigits(uint64_t n, char* out) {
  WriteEightDigits(n / kTenToThe8, out);
  WriteEightDigits(n % kTenToThe8, out + 8);
}
#endif

// Writes n in decimal, without leading zeros; returns the length.
[[gnu::always_inline]] inline size_t FormatMagnitude(uint64_t n, char* out) {
  if (n < kTenToThe8) return WriteLeadingDigits(n, out);
  if (n < kTenToThe16) {
    const size_t length = WriteLeadingDigits(n / kTenToThe8, out);
    WriteEightDigits(n % kTenToThe8, out + length);
    return length + 8;
  }
  // 2^64 / 10^16 < 2^14: the leading digits are a small value.
  const size_t length = WriteSmallDecimal(n / kTenToThe16, out);
  WriteSixteenDigits(n % kTenToThe16, out + length);
  return length + 16;
}

}  // namespace

#endif  // DICE_DECIMAL_DIGITS_H
