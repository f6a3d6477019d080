#include "decimal_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstring>

namespace {

// The helpers below are forced inline: in an -O2 build, as distributions
// make, GCC would otherwise call them from the loop that writes the list
// line, for a fifth more instructions a value than in the release build.

// Stores word at out with its lowest byte first, whatever the machine's byte
// order: the text below is laid out in the bytes of a word from its low end,
// the first character lowest. On a little-endian machine this is a copy.
[[gnu::always_inline]] inline void StoreLowByteFirst(uint64_t word, char* out) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(out, &word, sizeof word);
}

constexpr uint64_t kTenToThe8 = 100000000;
constexpr uint64_t kTenToThe16 = kTenToThe8 * kTenToThe8;

// The decimal forms of the values below 10^4: the digits in the low bytes,
// so that they read in order in memory, then a space, and the count of the
// digits in the top byte. One copy of eight bytes writes a small value, and
// the space that follows it in a list.
constexpr size_t kSmallDecimals = 10000;
constexpr std::array<uint64_t, kSmallDecimals> kSmallDecimalForms = [] {
  std::array<uint64_t, kSmallDecimals> forms{};
  for (size_t value = 0; value < kSmallDecimals; ++value) {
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

constexpr uint64_t kAsciiZeros = 0x3030303030303030;

// Writes n < 10^8 without leading zeros (a lone 0 for zero) as eight bytes,
// of which the returned count are the digits.
[[gnu::always_inline]] inline size_t WriteLeadingDigits(uint64_t n, char* out) {
  const uint64_t digits = EightDigitValues(n);
  const int leadingZeros = digits == 0 ? 7 : std::countr_zero(digits) / 8;
  StoreLowByteFirst((digits >> (8 * leadingZeros)) + kAsciiZeros, out);
  return static_cast<size_t>(8 - leadingZeros);
}

// Writes n < 10^4 without leading zeros as eight bytes, of which the
// returned count are the digits.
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
// The SSE2 method published by Milo Yip, for both blocks of eight digits at
// once. Each block, below 10^8, is split into halves below 10^4 by
// n * ceil(2^45 / 10^4) >> 45 (both blocks in one multiplication, in the
// two 64-bit lanes); each half, times four, fills four 16-bit lanes, whose
// two high multiplications take x / 1000, x / 100, x / 10 and x, the
// prefixes of its digits; taking ten times the shorter prefix from each
// leaves the digits.

// The digits of the halves in lanes, four lanes each, from the prefixes.
[[gnu::always_inline]] inline __m128i DigitsOfSpreadHalves(__m128i spread) {
  const __m128i scaled =
      _mm_mulhi_epu16(spread, _mm_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389));
  const __m128i prefixes = _mm_mulhi_epu16(
      scaled, _mm_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7));
  const __m128i shorterTimesTen = _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16);
  return _mm_sub_epi16(prefixes, shorterTimesTen);
}

// Writes n < 10^16 as exactly sixteen digits: the lower digits of every
// value from 10^16 up, which are most of the throws of a huge die.
[[gnu::always_inline]] inline void WriteSixteenDigits(uint64_t n, char* out) {
  const uint64_t high = n / kTenToThe8;
  const __m128i blocks =
      _mm_set_epi64x(static_cast<int64_t>(n - high * kTenToThe8), static_cast<int64_t>(high));
  const __m128i upper =
      _mm_srli_epi64(_mm_mul_epu32(blocks, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
  const __m128i lower = _mm_sub_epi32(blocks, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
  // The halves times four, in 16-bit lanes: those of the high block in lanes
  // 0 and 1, those of the low block in lanes 4 and 5.
  const __m128i halves = _mm_slli_epi64(_mm_or_si128(upper, _mm_slli_epi64(lower, 16)), 2);
  const __m128i highPaired = _mm_unpacklo_epi16(halves, halves);
  const __m128i lowPaired = _mm_unpackhi_epi16(halves, halves);
  const __m128i digits = _mm_packus_epi16(DigitsOfSpreadHalves(_mm_unpacklo_epi32(highPaired, highPaired)),
                                          DigitsOfSpreadHalves(_mm_unpacklo_epi32(lowPaired, lowPaired)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(digits, _mm_set1_epi8('0')));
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
  // 2^64 / 10^16 < 10^4: the leading digits are a small value.
  const size_t length = WriteSmallDecimal(n / kTenToThe16, out);
  WriteSixteenDigits(n % kTenToThe16, out + length);
  return length + 16;
}

}  // namespace

size_t FormatDecimal(int64_t value, char* out) {
  // The magnitude in unsigned arithmetic, where that of INT64_MIN fits.
  const auto magnitude = static_cast<uint64_t>(value);
  if (value >= 0) return FormatMagnitude(magnitude, out);
  *out = '-';
  return 1 + FormatMagnitude(0 - magnitude, out + 1);
}

size_t FormatDecimalAndSpace(uint64_t value, char* out) {
  // The faces of every common die are small values: one eight-byte copy
  // writes the digits and the space after them, which the table's forms hold.
  if (value < kSmallDecimals) return WriteSmallDecimal(value, out) + 1;
  const size_t length = FormatMagnitude(value, out);
  out[length] = ' ';
  return length + 1;
}
