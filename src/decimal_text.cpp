#include "decimal_text.h"

#include "decimal_digits.h"

size_t FormatDecimal(int64_t value, char* out) {
  // The magnitude in unsigned arithmetic, where that of INT64_MIN fits.
  const auto magnitude = static_cast<uint64_t>(value);
  if (value >= 0) return FormatMagnitude(magnitude, out);
  *out = '-';
  return 1 + FormatMagnitude(0 - magnitude, out + 1);
}
