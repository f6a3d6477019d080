#include "integer_text.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kUint64Max = UINT64_MAX;
constexpr uint64_t kInt64Max = INT64_MAX;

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

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// log10(2) is about 1233/4096, so one more than the guess from the bit width
// is the digit count or one too many, which the comparison mends. Setting the low bit counts
// 0 as one digit and moves no value across a power of ten, all of them even.
int DecimalDigits(uint64_t value) {
  const uint64_t odd = value | 1;
  const int guess = (static_cast<int>(std::bit_width(odd)) * 1233) >> 12;
  return guess + 1 - (odd < kPowersOfTen[static_cast<size_t>(guess)] ? 1 : 0);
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
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (value < 0) {
    out[length++] = '-';
    magnitude = 0 - magnitude;
  }
  length += static_cast<size_t>(DecimalDigits(magnitude));
  char* cursor = out + length;
  while (magnitude >= 100) {
    cursor -= 2;
    std::memcpy(cursor, &kDigitPairs[2 * (magnitude % 100)], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    std::memcpy(cursor - 2, &kDigitPairs[2 * magnitude], 2);
  } else {
    cursor[-1] = static_cast<char>('0' + magnitude);
  }
  return length;
}

std::string DecimalText(int64_t value) {
  char digits[kMaxDecimalLength];
  return std::string(digits, FormatDecimal(value, digits));
}
