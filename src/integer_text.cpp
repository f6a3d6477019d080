#include "integer_text.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kUint64Max = UINT64_MAX;
constexpr uint64_t kInt64Max = INT64_MAX;
constexpr uint64_t kTenToThe8 = 100000000;
constexpr uint64_t kTenToThe16 = kTenToThe8 * kTenToThe8;

// The value of c as a digit in any base up to 36, or 36 when it is none.
constexpr unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  return 36;
}

struct BasePrefix {
  unsigned base;
  size_t length;
};

// A prefix counts only when a character follows it; any other text of two or
// more characters that starts with 0 is octal after the 0.
BasePrefix ReadBasePrefix(std::string_view text) {
  if (text.size() < 2 || text[0] != '0') return {10, 0};
  if (text.size() > 2) {
    switch (text[1]) {
      case 'x':
      case 'X':
        return {16, 2};
      case 'b':
      case 'B':
        return {2, 2};
      case 'o':
      case 'O':
        return {8, 2};
      default:
        break;
    }
  }
  return {8, 1};
}

// Every non-underscore character has passed as a digit (or as the base
// prefix, which counts as one), so an underscore is misplaced exactly when it
// stands first, last, or beside another underscore.
bool UnderscoresWellPlaced(std::string_view text) {
  return text.front() != '_' && text.back() != '_' &&
         text.find("__") == std::string_view::npos;
}

// The eight decimal digits of n < 10^8 as byte values 0 to 9, the most
// significant in the lowest byte, so that in memory they read in order. The
// halves, quarters and eighths are split in all lanes of the word at once,
// by multiplications that divide exactly within their range: * 10486 >> 20
// by 100 below 10^4, * 103 >> 10 by 10 below 100.
uint64_t EightDigitValues(uint64_t n) {
  uint64_t lanes = (n / 10000) | ((n % 10000) << 32);
  const uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007F;
  lanes = hundreds | ((lanes - hundreds * 100) << 16);
  const uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;
  return tens | ((lanes - tens * 10) << 8);
}

constexpr uint64_t kAsciiZeros = 0x3030303030303030;

// Writes n < 10^8 without leading zeros (a lone 0 for zero) as eight bytes,
// of which the returned count are the digits.
size_t WriteLeadingDigits(uint64_t n, char* out) {
  const uint64_t digits = EightDigitValues(n);
  const int leadingZeros = digits == 0 ? 7 : std::countr_zero(digits) / 8;
  const uint64_t text = (digits >> (8 * leadingZeros)) + kAsciiZeros;
  std::memcpy(out, &text, sizeof text);
  return static_cast<size_t>(8 - leadingZeros);
}

// Writes n < 10^4 without leading zeros as eight bytes, of which the
// returned count are the digits.
size_t WriteSmallDecimal(uint64_t n, char* out) {
  const uint64_t form = kSmallDecimalForms[n];
  std::memcpy(out, &form, sizeof form);
  return static_cast<size_t>(form >> 56);
}

// Writes n < 10^8 as exactly eight digits.
void WriteEightDigits(uint64_t n, char* out) {
  const uint64_t text = EightDigitValues(n) + kAsciiZeros;
  std::memcpy(out, &text, sizeof text);
}

// The eight decimal digits of n < 10^8 in the eight 16-bit lanes of a vector,
// the most significant in the lowest lane (the SSE2 method published by Milo
// Yip). n * ceil(2^45 / 10^4) >> 45 splits n into halves x below 10^4; each
// half, times four, fills four lanes, whose two high multiplications take
// x / 1000, x / 100, x / 10 and x, the prefixes of its digits; taking ten
// times the shorter prefix from each leaves the digits.
__m128i EightDigitLanes(uint64_t n) {
  const __m128i whole = _mm_cvtsi32_si128(static_cast<int>(n));
  const __m128i high = _mm_srli_epi64(_mm_mul_epu32(whole, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);
  const __m128i low = _mm_sub_epi32(whole, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  const __m128i halvesTimesFour = _mm_slli_epi64(_mm_unpacklo_epi16(high, low), 2);
  const __m128i paired = _mm_unpacklo_epi16(halvesTimesFour, halvesTimesFour);
  const __m128i spread = _mm_unpacklo_epi32(paired, paired);
  const __m128i scaled = _mm_mulhi_epu16(
      spread, _mm_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389));
  const __m128i prefixes = _mm_mulhi_epu16(
      scaled, _mm_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7));
  const __m128i shorterTimesTen = _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16);
  return _mm_sub_epi16(prefixes, shorterTimesTen);
}

// Writes n < 10^16 as exactly sixteen digits: the lower digits of every
// value from 10^16 up, which are most of the throws of a huge die.
void WriteSixteenDigits(uint64_t n, char* out) {
  const __m128i digits = _mm_packus_epi16(EightDigitLanes(n / kTenToThe8), EightDigitLanes(n % kTenToThe8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(digits, _mm_set1_epi8('0')));
}

}  // namespace

IntegerReading ReadInteger(std::string_view text) {
  const IntegerReading parseError{0, IntegerError::kParse};
  const IntegerReading rangeError{0, IntegerError::kRange};

  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return parseError;

  const BasePrefix prefix = ReadBasePrefix(text);
  const unsigned base = prefix.base;
  const std::string_view digits = text.substr(prefix.length);

  uint64_t magnitude = 0;
  bool sawUnderscore = false;
  for (const char c : digits) {
    if (c == '_') {
      sawUnderscore = true;
      continue;
    }
    const unsigned digit = DigitValue(c);
    if (digit >= base) return parseError;
    if (magnitude > (kUint64Max - digit) / base) return rangeError;
    magnitude = magnitude * base + digit;
  }
  if (sawUnderscore && !UnderscoresWellPlaced(text)) return parseError;

  if (negative) {
    if (magnitude > kInt64Max + 1) return rangeError;
    return {static_cast<int64_t>(0 - magnitude), IntegerError::kNone};
  }
  if (magnitude > kInt64Max) return rangeError;
  return {static_cast<int64_t>(magnitude), IntegerError::kNone};
}

std::string_view IntegerErrorText(IntegerError error) {
  return error == IntegerError::kRange ? "value out of range" : "parse error";
}

size_t FormatDecimal(int64_t value, char* out) {
  size_t length = 0;
  // The magnitude in unsigned arithmetic, where that of INT64_MIN fits.
  auto magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    out[length++] = '-';
    magnitude = 0 - magnitude;
  }
  if (magnitude < kTenToThe8) return length + WriteLeadingDigits(magnitude, out + length);
  if (magnitude < kTenToThe16) {
    length += WriteLeadingDigits(magnitude / kTenToThe8, out + length);
    WriteEightDigits(magnitude % kTenToThe8, out + length);
    return length + 8;
  }
  // 2^64 / 10^16 < 10^4: the leading digits are a small value.
  length += WriteSmallDecimal(magnitude / kTenToThe16, out + length);
  WriteSixteenDigits(magnitude % kTenToThe16, out + length);
  return length + 16;
}

std::string DecimalText(int64_t value) {
  char digits[kMaxDecimalLength];
  return std::string(digits, FormatDecimal(value, digits));
}
