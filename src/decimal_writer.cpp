#include "decimal_writer.h"

#if DICE_WIDE_DECIMAL_PAIRS
#include <immintrin.h>
// The steps on vectors below are always inlined into code of their own
// width, so no call in this file returns a vector: GCC's warning that a
// 256-bit one returns differently without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#elif defined(__SSE2__)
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
// leaves the digits. Every step works within 128 bits, so with AVX2 the
// same steps write the sixteen digits of two values at once, one in each
// half of the register: the steps are written once, over the instructions
// of either width.
struct Sse2Lanes {
  using Vector = __m128i;
  static Vector Blocks(uint64_t high, uint64_t low) {
    return _mm_set_epi64x(static_cast<int64_t>(low), static_cast<int64_t>(high));
  }
  static Vector Set32(int32_t value) { return _mm_set1_epi32(value); }
  static Vector Set16(int16_t a, int16_t b, int16_t c, int16_t d) {
    return _mm_set_epi16(a, b, c, d, a, b, c, d);
  }
  static Vector Set8(char value) { return _mm_set1_epi8(value); }
  static Vector MulEpu32(Vector a, Vector b) { return _mm_mul_epu32(a, b); }
  static Vector MulhiEpu16(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
  static Vector MulloEpi16(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
  static Vector Sub32(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
  static Vector Add8(Vector a, Vector b) { return _mm_add_epi8(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  template <int Bits>
  static Vector ShiftLeft64(Vector a) {
    return _mm_slli_epi64(a, Bits);
  }
  template <int Bits>
  static Vector ShiftRight64(Vector a) {
    return _mm_srli_epi64(a, Bits);
  }
  static Vector UnpackLow16(Vector a) { return _mm_unpacklo_epi16(a, a); }
  static Vector UnpackHigh16(Vector a) { return _mm_unpackhi_epi16(a, a); }
  static Vector UnpackLow32(Vector a) { return _mm_unpacklo_epi32(a, a); }
  static Vector Pack16(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
};

#if DICE_WIDE_DECIMAL_PAIRS
// The same instructions over 256 bits, for two values at once, one in each
// half: every one of them works within each half as the SSE2 one does.
struct Avx2Lanes {
  using Vector = __m256i;
  [[gnu::target("avx2")]] static Vector Blocks(uint64_t firstHigh, uint64_t firstLow, uint64_t secondHigh,
                                               uint64_t secondLow) {
    return _mm256_set_epi64x(static_cast<int64_t>(secondLow), static_cast<int64_t>(secondHigh),
                             static_cast<int64_t>(firstLow), static_cast<int64_t>(firstHigh));
  }
  [[gnu::target("avx2")]] static Vector Set32(int32_t value) { return _mm256_set1_epi32(value); }
  [[gnu::target("avx2")]] static Vector Set16(int16_t a, int16_t b, int16_t c, int16_t d) {
    return _mm256_set_epi16(a, b, c, d, a, b, c, d, a, b, c, d, a, b, c, d);
  }
  [[gnu::target("avx2")]] static Vector Set8(char value) { return _mm256_set1_epi8(value); }
  [[gnu::target("avx2")]] static Vector MulEpu32(Vector a, Vector b) { return _mm256_mul_epu32(a, b); }
  [[gnu::target("avx2")]] static Vector MulhiEpu16(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
  [[gnu::target("avx2")]] static Vector MulloEpi16(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
  [[gnu::target("avx2")]] static Vector Sub32(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
  [[gnu::target("avx2")]] static Vector Sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
  [[gnu::target("avx2")]] static Vector Add8(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
  [[gnu::target("avx2")]] static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  template <int Bits>
  [[gnu::target("avx2")]] static Vector ShiftLeft64(Vector a) {
    return _mm256_slli_epi64(a, Bits);
  }
  template <int Bits>
  [[gnu::target("avx2")]] static Vector ShiftRight64(Vector a) {
    return _mm256_srli_epi64(a, Bits);
  }
  [[gnu::target("avx2")]] static Vector UnpackLow16(Vector a) { return _mm256_unpacklo_epi16(a, a); }
  [[gnu::target("avx2")]] static Vector UnpackHigh16(Vector a) { return _mm256_unpackhi_epi16(a, a); }
  [[gnu::target("avx2")]] static Vector UnpackLow32(Vector a) { return _mm256_unpacklo_epi32(a, a); }
  [[gnu::target("avx2")]] static Vector Pack16(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
};
#endif

// The digits of the halves in lanes, four lanes each, from the prefixes.
template <typename Lanes>
[[gnu::always_inline]] inline typename Lanes::Vector DigitsOfSpreadHalves(
    const typename Lanes::Vector& spread) {
  using Vector = typename Lanes::Vector;
  const Vector scaled = Lanes::MulhiEpu16(spread, Lanes::Set16(-32768, 13108, 5243, 8389));
  const Vector prefixes = Lanes::MulhiEpu16(scaled, Lanes::Set16(-32768, 1 << 13, 1 << 11, 1 << 7));
  const Vector shorterTimesTen =
      Lanes::template ShiftLeft64<16>(Lanes::MulloEpi16(prefixes, Lanes::Set16(10, 10, 10, 10)));
  return Lanes::Sub16(prefixes, shorterTimesTen);
}

// The sixteen digits, as characters, of each pair of blocks (the high and
// the low eight digits) in blocks.
template <typename Lanes>
[[gnu::always_inline]] inline typename Lanes::Vector SixteenDigitTexts(const typename Lanes::Vector& blocks) {
  using Vector = typename Lanes::Vector;
  const Vector upper = Lanes::template ShiftRight64<45>(
      Lanes::MulEpu32(blocks, Lanes::Set32(static_cast<int32_t>(0xD1B71759))));
  const Vector lower = Lanes::Sub32(blocks, Lanes::MulEpu32(upper, Lanes::Set32(10000)));
  // The halves times four, in 16-bit lanes: those of the high block in lanes
  // 0 and 1, those of the low block in lanes 4 and 5.
  const Vector halves =
      Lanes::template ShiftLeft64<2>(Lanes::Or(upper, Lanes::template ShiftLeft64<16>(lower)));
  const Vector highPaired = Lanes::UnpackLow16(halves);
  const Vector lowPaired = Lanes::UnpackHigh16(halves);
  return Lanes::Add8(Lanes::Pack16(DigitsOfSpreadHalves<Lanes>(Lanes::UnpackLow32(highPaired)),
                                   DigitsOfSpreadHalves<Lanes>(Lanes::UnpackLow32(lowPaired))),
                     Lanes::Set8('0'));
}

// Writes n < 10^16 as exactly sixteen digits: the lower digits of every
// value from 10^16 up, which are most of the throws of a huge die.
[[gnu::always_inline]] inline void WriteSixteenDigits(uint64_t n, char* out) {
  const uint64_t high = n / kTenToThe8;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   SixteenDigitTexts<Sse2Lanes>(Sse2Lanes::Blocks(high, n - high * kTenToThe8)));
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

#if DICE_WIDE_DECIMAL_PAIRS
static_assert(kWideDecimalsFrom == kTenToThe16, "the wide values are those of the sixteen-digit path");

[[gnu::target("avx2")]] size_t FormatTwoWideDecimalsAndSpaces(uint64_t first, uint64_t second, char* out) {
  const uint64_t firstLead = first / kTenToThe16;
  const uint64_t secondLead = second / kTenToThe16;
  const uint64_t firstLow = first - firstLead * kTenToThe16;
  const uint64_t secondLow = second - secondLead * kTenToThe16;
  const uint64_t firstHigh = firstLow / kTenToThe8;
  const uint64_t secondHigh = secondLow / kTenToThe8;
  const __m256i texts = SixteenDigitTexts<Avx2Lanes>(Avx2Lanes::Blocks(
      firstHigh, firstLow - firstHigh * kTenToThe8, secondHigh, secondLow - secondHigh * kTenToThe8));
  size_t length = WriteSmallDecimal(firstLead, out);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length), _mm256_castsi256_si128(texts));
  out[length + 16] = ' ';
  length += 17;
  const size_t secondLength = WriteSmallDecimal(secondLead, out + length);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length + secondLength),
                   _mm256_extracti128_si256(texts, 1));
  out[length + secondLength + 16] = ' ';
  return length + secondLength + 17;
}
#endif
