#include "printable.h"

#include <gtest/gtest.h>

#include <iterator>

#include "printable_table.h"

namespace {

TEST(PrintableTest, FollowsUnicode13Categories) {
  const struct {
    char32_t codePoint;
    bool printable;
  } cases[] = {
      {0x1F, false},     // control
      {0x20, true},      // the ordinary space
      {0x7E, true},      // tilde
      {0x7F, false},     // delete
      {0xA0, false},     // no-break space: a separator
      {0xA1, true},      // inverted exclamation mark
      {0xAD, false},     // soft hyphen: a format character
      {0x0300, true},    // combining grave accent: a mark
      {0x200B, false},   // zero width space
      {0x2028, false},   // line separator
      {0x3000, false},   // ideographic space
      {0xD800, false},   // surrogate
      {0xE000, false},   // private use
      {0xFFFD, true},    // replacement character: a symbol
      {0x1F972, true},   // smiling face with tear, new in 13.0
      {0x1FAE0, false},  // melting face, assigned only in 14.0
      {0x3134A, true},   // last ideograph of extension G, new in 13.0
      {0xE01EF, true},   // last variation selector
      {0x10FFFF, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrintable(c.codePoint), c.printable)
        << std::hex << "U+" << static_cast<unsigned>(c.codePoint);
  }
}

// A lookup by binary search relies on sorted, disjoint ranges; merged ones
// keep the table short.
TEST(PrintableTest, TableIsSortedAndMerged) {
  for (const CodePointRange& range : kPrintableRanges) EXPECT_LE(range.first, range.last);
  for (const auto* it = std::begin(kPrintableRanges) + 1; it != std::end(kPrintableRanges); ++it) {
    EXPECT_GT(it->first, it[-1].last + 1) << std::hex << static_cast<unsigned>(it->first);
  }
}

}  // namespace
