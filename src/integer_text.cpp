#include "integer_text.h"

#include <cstddef>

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
      case 'X': return {16, 2};
      case 'b':
      case 'B': return {2, 2};
      case 'o':
      case 'O': return {8, 2};
      default: break;
    }
  }
  return {8, 1};
}

// Every non-underscore character has passed as a digit (or as the base
// prefix, which counts as one), so an underscore is misplaced exactly when it
// stands first, last, or beside another underscore.
bool UnderscoresWellPlaced(std::string_view text) {
  return text.front() != '_' && text.back() != '_' && text.find("__") == std::string_view::npos;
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
  std::string_view digits = text;
  digits.remove_prefix(prefix.length);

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
