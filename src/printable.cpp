#include "printable.h"

#include <algorithm>
#include <iterator>

#include "printable_table.h"

bool IsPrintable(char32_t codePoint) {
  // The first range whose last code point is not below codePoint is the only
  // one that can hold it.
  const auto* range = std::lower_bound(std::begin(kPrintableRanges), std::end(kPrintableRanges), codePoint,
                                       [](const CodePointRange& r, char32_t c) { return r.last < c; });
  return range != std::end(kPrintableRanges) && range->first <= codePoint;
}
