#include "element_writers.h"

#include "avx2_target.h"
#include "decimal_digits.h"

#include <string_view>

size_t FormatDecimalAndSpace(uint64_t value, char* out) {
  // The faces of every common die are small values: one eight-byte copy
  // writes the digits and the space after them, which the table's forms hold.
  if (value <= kSmallDecimalsUpTo) return WriteSmallDecimal(value, out) + 1;
  const size_t length = FormatMagnitude(value, out);
  out[length] = ' ';
  return length + 1;
}

[[gnu::flatten, gnu::hot]] char* WriteElements(const uint64_t* values, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) out += FormatDecimalAndSpace(values[i] + 1, out);
  return out;
}

namespace {

// For values up to kSmallDecimalsUpTo, those of every list of up to 14
// bits, each from the table of their texts.
[[gnu::hot]] char* WriteSmallElements(const uint64_t* values, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) out += WriteSmallDecimal(values[i] + 1, out) + 1;
  return out;
}

#if DICE_AVX2_ELEMENTS
// Whether this processor has the instructions of the AVX2 versions.
bool HasAvx2() {
  static_assert(std::string_view(DICE_AVX2_FEATURES) == "avx2,bmi,bmi2",
                "the check tests every feature of the list");
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}
#endif

}  // namespace

#if DICE_AVX2_ELEMENTS

DICE_AVX2_REGION_BEGIN
namespace {

// Puts at out the element of a value below 10^8 from the characters of its
// eight digits in word (the first lowest, leading zeros and all), without
// the zeros before its first digit other than 0, and returns its end.
[[gnu::always_inline]] inline char* PutEightDigitElement(uint64_t word, unsigned zeros, char* out) {
  StoreLowByteFirst(word >> (8 * zeros), out);
  char* const space = out + (8 - zeros);
  *space = ' ';
  return space + 1;
}

// The zeros before the first digit other than 0 of the eight characters in
// word, counted from its lowest byte, or of the eight whose mask of digits
// other than 0 is digitMask (bit i for byte i, and another value's above
// bit 7): at most seven, so that a value of 0 is "0".
[[gnu::always_inline]] inline unsigned ZerosBeforeFirstOfEight(uint64_t word) {
  return static_cast<unsigned>(_tzcnt_u64((word ^ kAsciiZeros) | uint64_t{1} << 56)) / 8;
}
[[gnu::always_inline]] inline unsigned ZerosBeforeFirstOfEightInMask(uint32_t digitMask) {
  return _tzcnt_u32(digitMask | 1U << 7);
}

// Four values from values, each held less one: the values themselves.
[[gnu::always_inline]] inline __m256i LoadFourValues(const uint64_t* values) {
  return _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(values)),
                          _mm256_set1_epi64x(1));
}

// The high word of the 128-bit product of a and b: the compilers' own way
// of dividing by a constant, exact for every 64-bit v in the two below.
[[gnu::always_inline]] inline uint64_t HighWordOfProduct(uint64_t a, uint64_t b) {
  unsigned long long high = 0;
  _mulx_u64(a, b, &high);
  return high;
}
[[gnu::always_inline]] inline uint64_t DividedByTenToThe8(uint64_t v) {
  return HighWordOfProduct(v, 0xABCC77118461CEFD) >> 26;
}
// Four values, held less one, split at 10^8: in the lanes of high their
// quotients, floor(v / 10^8), below 2^38, and in those of low their last
// eight digits. AVX2 has no 64-bit product, so the quotients are scalar,
// moved into their lanes one by one (stored and then loaded as one vector,
// they stall the load until the stores are done); the last digits,
// v - 10^8 q, are taken in the lanes from the low 32 bits of q: whatever
// q's high bits, that leaves them right in the low 32 bits, which hold all
// of them.
struct FourSplit {
  __m256i high;
  __m256i low;
};
[[gnu::always_inline]] inline FourSplit SplitFour(const uint64_t* values) {
  const __m256i high = _mm256_set_epi64x(static_cast<int64_t>(DividedByTenToThe8(values[3] + 1)),
                                         static_cast<int64_t>(DividedByTenToThe8(values[2] + 1)),
                                         static_cast<int64_t>(DividedByTenToThe8(values[1] + 1)),
                                         static_cast<int64_t>(DividedByTenToThe8(values[0] + 1)));
  const __m256i times = _mm256_mul_epu32(high, _mm256_set1_epi64x(static_cast<int64_t>(kTenToThe8)));
  const __m256i low =
      _mm256_and_si256(_mm256_sub_epi64(LoadFourValues(values), times), _mm256_set1_epi64x(0xFFFFFFFF));
  return {high, low};
}

// floor(h / 10^8) of quotients h = floor(v / 10^8), below 2^38, in their
// lanes: h / 2^8, below 2^30, divided by 390625 as
// * ceil(2^50 / 390625) >> 50, exact below 2^30, in the 32-bit
// multiplications of the lanes.
[[gnu::always_inline]] inline __m256i FourHighDividedByTenToThe8(__m256i high) {
  return _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(high, 8), _mm256_set1_epi64x(2882303762)), 50);
}

// The sixteen characters of each of four values below 10^16, from the
// blocks of their first and last eight digits in the lanes of upper and
// lower: those of the first and third values in the halves of one vector,
// those of the second and fourth in the other.
struct FourTexts {
  __m256i firstAndThird;
  __m256i secondAndFourth;
};
[[gnu::always_inline]] inline FourTexts CharactersOfFour(__m256i upper, __m256i lower) {
  const __m256i upperDigits = Avx2Lanes::CharactersOfBlocks(upper);
  const __m256i lowerDigits = Avx2Lanes::CharactersOfBlocks(lower);
  return {_mm256_unpacklo_epi64(upperDigits, lowerDigits), _mm256_unpackhi_epi64(upperDigits, lowerDigits)};
}

// The 16 bytes from kShiftWindow + k, as the shuffle of a 16-byte text,
// move it k bytes toward its start, with zeros after; k is at most 16.
alignas(32) constexpr uint8_t kShiftWindow[32] = {
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// Puts at out the sixteen characters of digits moved zeros bytes toward
// their start, and a space after the 16 - zeros of them that remain;
// returns the end.
[[gnu::always_inline]] inline char* PutDigitsAndSpace(__m128i digits, size_t zeros, char* out) {
  const __m128i control = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShiftWindow + zeros));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(digits, control));
  char* const space = out + (16 - zeros);
  *space = ' ';
  return space + 1;
}

// The mask of the characters that are digits other than 0, bit i for
// byte i: of two values' sixteen digits at once (the second's from bit
// 16), or of one value's.
[[gnu::always_inline]] inline uint32_t DigitMask(__m256i digits) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(digits, _mm256_set1_epi8('0'))));
}
[[gnu::always_inline]] inline uint32_t DigitMask(__m128i digits) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(digits, _mm_set1_epi8('0'))));
}

// The zeros before the first digit other than 0 of a value's sixteen
// characters, from the mask of those digits, which may hold another
// value's above bit 15: at most fifteen, so that a value of 0 is "0", and
// kShiftWindow is never read past its end.
[[gnu::always_inline]] inline size_t ZerosBeforeFirstDigit(uint32_t digitMask) {
  return _tzcnt_u32(digitMask | 1U << 15);
}

// Puts at out the element of a value below 10^16 from the characters of its
// sixteen digits and their digit mask, without the zeros before its first
// digit; returns its end.
[[gnu::always_inline]] inline char* PutElement(__m128i digits, uint32_t digitMask, char* out) {
  return PutDigitsAndSpace(digits, ZerosBeforeFirstDigit(digitMask), out);
}

// Puts at out the element of any value from its leading digits, above its
// last sixteen, and the characters of those sixteen; returns its end.
// Where it has leading digits all sixteen follow them; where it has none
// (lead 0, a value below 10^16) they go as in PutElement. The mask is made
// only then: most values of a list of more than 56 bits have leading digits.
[[gnu::always_inline]] inline char* PutElementWithLead(uint64_t lead, __m128i digits, char* out) {
  if (lead == 0) return PutElement(digits, DigitMask(digits), out);
  const size_t leadLength = WriteSmallDecimal(lead, out);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + leadLength), digits);
  out[leadLength + 16] = ' ';
  return out + leadLength + 17;
}

// Puts at out the element of a value below 10^10 from its leading digits,
// lead (below 100), and the characters of its last eight in word, and
// returns its end: the lead's text from the table, then all eight, or
// where the lead is 0 the eight without their leading zeros.
[[gnu::always_inline]] inline char* PutTenDigitElement(uint64_t lead, uint64_t word, char* out) {
  if (lead == 0) return PutEightDigitElement(word, ZerosBeforeFirstOfEight(word), out);
  const size_t leadLength = WriteSmallDecimal(lead, out);
  StoreLowByteFirst(word, out + leadLength);
  out[leadLength + 8] = ' ';
  return out + leadLength + 9;
}

// floor(v / 10^8) of four values below 10^10, in their lanes: v / 2^8,
// below 10^10 / 2^8 < 2^26, divided by 390625 = 10^8 / 2^8 as
// * ceil(2^44 / 390625) >> 44, which is exact up to there (the excess of the
// multiplier, 283709 / 2^44 a unit, stays below 1 / 390625 over 10^10 / 2^8
// units), in the 32-bit multiplications of the lanes.
[[gnu::always_inline]] inline __m256i FourDividedByTenToThe8(__m256i values) {
  const __m256i eighths = _mm256_srli_epi64(values, 8);
  return _mm256_srli_epi64(_mm256_mul_epu32(eighths, _mm256_set1_epi64x(45035997)), 44);
}

// The versions for processors with AVX2: for values of up to eight digits,
// four a pass; of up to ten, four a pass; of up to sixteen, two; of any
// length, two.

[[gnu::flatten, gnu::hot]] char* WriteEightDigitElements(const uint64_t* values, size_t count, char* out) {
  const uint64_t* const groupsEnd = values + (count & ~size_t{3});
  for (; values != groupsEnd; values += 4) {
    const __m256i digits = Avx2Lanes::CharactersOfBlocks(LoadFourValues(values));
    const uint32_t digitMask = DigitMask(digits);
    const __m128i low = _mm256_castsi256_si128(digits);
    const __m128i high = _mm256_extracti128_si256(digits, 1);
    out = PutEightDigitElement(static_cast<uint64_t>(_mm_cvtsi128_si64(low)),
                               ZerosBeforeFirstOfEightInMask(digitMask), out);
    out = PutEightDigitElement(static_cast<uint64_t>(_mm_extract_epi64(low, 1)),
                               ZerosBeforeFirstOfEightInMask(digitMask >> 8), out);
    out = PutEightDigitElement(static_cast<uint64_t>(_mm_cvtsi128_si64(high)),
                               ZerosBeforeFirstOfEightInMask(digitMask >> 16), out);
    out = PutEightDigitElement(static_cast<uint64_t>(_mm_extract_epi64(high, 1)),
                               ZerosBeforeFirstOfEightInMask(digitMask >> 24), out);
  }
  return WriteElements(values, count % 4, out);
}

[[gnu::flatten, gnu::hot]] char* WriteTenDigitElements(const uint64_t* values, size_t count, char* out) {
  const uint64_t* const groupsEnd = values + (count & ~size_t{3});
  for (; values != groupsEnd; values += 4) {
    const __m256i four = LoadFourValues(values);
    const __m256i leadLanes = FourDividedByTenToThe8(four);
    const __m256i lastLanes = _mm256_sub_epi64(
        four, _mm256_mul_epu32(leadLanes, _mm256_set1_epi64x(static_cast<int64_t>(kTenToThe8))));
    alignas(32) uint64_t leads[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(leads), leadLanes);
    const __m256i digits = Avx2Lanes::CharactersOfBlocks(lastLanes);
    const __m128i low = _mm256_castsi256_si128(digits);
    const __m128i high = _mm256_extracti128_si256(digits, 1);
    out = PutTenDigitElement(leads[0], static_cast<uint64_t>(_mm_cvtsi128_si64(low)), out);
    out = PutTenDigitElement(leads[1], static_cast<uint64_t>(_mm_extract_epi64(low, 1)), out);
    out = PutTenDigitElement(leads[2], static_cast<uint64_t>(_mm_cvtsi128_si64(high)), out);
    out = PutTenDigitElement(leads[3], static_cast<uint64_t>(_mm_extract_epi64(high, 1)), out);
  }
  return WriteElements(values, count % 4, out);
}

[[gnu::flatten, gnu::hot]] char* WriteSixteenDigitElements(const uint64_t* values, size_t count, char* out) {
  const uint64_t* const groupsEnd = values + (count & ~size_t{3});
  for (; values != groupsEnd; values += 4) {
    // The die of 10^16 faces: its largest value alone has seventeen digits,
    // once in 10^16 throws.
    const __m256i largest = _mm256_cmpeq_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(values)),
                                               _mm256_set1_epi64x(static_cast<int64_t>(kTenToThe16 - 1)));
    if (_mm256_testz_si256(largest, largest) == 0) [[unlikely]] {
      out = WriteElements(values, 4, out);
      continue;
    }
    const FourSplit split = SplitFour(values);
    const FourTexts texts = CharactersOfFour(split.high, split.low);
    const uint32_t firstAndThird = DigitMask(texts.firstAndThird);
    const uint32_t secondAndFourth = DigitMask(texts.secondAndFourth);
    out = PutElement(_mm256_castsi256_si128(texts.firstAndThird), firstAndThird, out);
    out = PutElement(_mm256_castsi256_si128(texts.secondAndFourth), secondAndFourth, out);
    out = PutElement(_mm256_extracti128_si256(texts.firstAndThird, 1), firstAndThird >> 16, out);
    out = PutElement(_mm256_extracti128_si256(texts.secondAndFourth, 1), secondAndFourth >> 16, out);
  }
  return WriteElements(values, count % 4, out);
}

[[gnu::flatten, gnu::hot]] char* WriteElementsOfAnyLength(const uint64_t* values, size_t count, char* out) {
  // Each value v is split into its last eight digits, the eight before
  // them and its leading digits, v / 10^16, below 2^64 / 10^16 < 2^14: a
  // small value, whose text is in the table.
  const uint64_t* const groupsEnd = values + (count & ~size_t{3});
  for (; values != groupsEnd; values += 4) {
    const FourSplit split = SplitFour(values);
    const __m256i leadLanes = FourHighDividedByTenToThe8(split.high);
    const __m256i middles = _mm256_sub_epi64(
        split.high, _mm256_mul_epu32(leadLanes, _mm256_set1_epi64x(static_cast<int64_t>(kTenToThe8))));
    alignas(32) uint64_t leads[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(leads), leadLanes);
    const FourTexts texts = CharactersOfFour(middles, split.low);
    out = PutElementWithLead(leads[0], _mm256_castsi256_si128(texts.firstAndThird), out);
    out = PutElementWithLead(leads[1], _mm256_castsi256_si128(texts.secondAndFourth), out);
    out = PutElementWithLead(leads[2], _mm256_extracti128_si256(texts.firstAndThird, 1), out);
    out = PutElementWithLead(leads[3], _mm256_extracti128_si256(texts.secondAndFourth, 1), out);
  }
  return WriteElements(values, count % 4, out);
}

}  // namespace
DICE_AVX2_REGION_END
#endif

ElementWriter ElementWriterFor(uint64_t largest) {
  if (largest <= kSmallDecimalsUpTo) return WriteSmallElements;
#if DICE_AVX2_ELEMENTS
  if (HasAvx2()) {
    if (largest < kTenToThe8) return WriteEightDigitElements;
    if (largest < 100 * kTenToThe8) return WriteTenDigitElements;
    if (largest <= kTenToThe16) return WriteSixteenDigitElements;
    return WriteElementsOfAnyLength;
  }
#endif
  return WriteElements;
}
