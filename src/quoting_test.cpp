#include "quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_capture.h"

namespace {

using std::string_literals::operator""s;

std::string Quote(std::string_view text) {
  return TextOf([&](TextBuffer& out) { AppendQuoted(out, text); });
}

TEST(QuoteTest, EscapesWhatIsNotPrintable) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", R"("")"},
      {"abc 123", R"("abc 123")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\0\x01\x1b\x1f"s, R"("\x00\x01\x1b\x1f")"},
      {"\x7f", R"("\u007f")"},
      {"\u00a0", R"("\u00a0")"},
      {"\u00e9t\u00e9 \u65e5\u672c", "\"\u00e9t\u00e9 \u65e5\u672c\""},
      {"\u200b\u2028", R"("\u200b\u2028")"},
      {"\ue000", R"("\ue000")"},
      {"\U000f0000", R"("\U000f0000")"},
      {"\U000e0001", R"("\U000e0001")"},
      {"\u00c0\u00e0", "\"\u00c0\u00e0\""},  // two bytes, an odd lead: C3 80, C3 A0
      {"\U0001f600", "\"\U0001f600\""},      // four bytes
      {"\U0001f972", "\"\U0001f972\""},      // assigned in Unicode 13.0
      {"\U0001fae0", R"("\U0001fae0")"},     // assigned only later
      {"\ufffd", "\"\ufffd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.quoted) << c.quoted;
}

TEST(QuoteTest, EscapesEachByteOutsideValidUtf8) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"\xff", R"("\xff")"},
      {"a\x80z", R"("a\x80z")"},
      {"\xe2\x82", R"("\xe2\x82")"},                  // cut short
      {"\xe2\x82x", R"("\xe2\x82x")"},                // interrupted
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},          // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // past U+10FFFF
      {"\xf5\x80", R"("\xf5\x80")"},
      {"\xf5\x80\x80\x80", R"("\xf5\x80\x80\x80")"},  // a lead past F4
      {"\x80\x80\x80\x80", R"("\x80\x80\x80\x80")"},  // continuations without a lead
      {"\xe2\x82\xc0", R"("\xe2\x82\xc0")"},          // a lead in the third place
      {"\xf0\x9f\x98\xc0", R"("\xf0\x9f\x98\xc0")"},  // and in the fourth
      {"\xf0\x9f\x98\xff", R"("\xf0\x9f\x98\xff")"},
      {"\xc3\xa9\xc3", "\"\u00e9\\xc3\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.quoted) << c.quoted;
}

// The second byte's bounds of each kind of lead, on both sides of each
// bound: what lies outside is not UTF-8 and is escaped byte by byte; what
// lies inside is a character, shown or escaped as one.
TEST(QuoteTest, KnowsTheSecondByteBoundsOfEveryLead) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"\xc1\xbf", R"("\xc1\xbf")"},          // overlong
      {"\xc2\x80", R"("\u0080")"},            // the first of two bytes
      {"\xdf\xbf", "\"\u07ff\""},             // the last
      {"\xe0\x9f\xbf", R"("\xe0\x9f\xbf")"},  // E0 from A0: overlong below
      {"\xe0\xa0\x80", "\"\u0800\""},
      {"\xe1\x80\x80", "\"\u1000\""},  // E1-EC from 80 to BF
      {"\xe4\xb8\xad", "\"\u4e2d\""},
      {"\xec\xbf\xbf", "\"\ucfff\""},
      {"\xed\x9f\x80", "\"\ud7c0\""},   // ED up to 9F: surrogates above
      {"\xed\x9f\xbf", R"("\ud7ff")"},  // unassigned
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},
      {"\xee\x80\x80", R"("\ue000")"},  // EE-EF from 80 to BF
      {"\xef\xbf\xbf", R"("\uffff")"},
      {"\xf0\x8f\xbf\xbf", R"("\xf0\x8f\xbf\xbf")"},  // F0 from 90: overlong below
      {"\xf0\x90\x80\x80", "\"\U00010000\""},
      {"\xf1\x80\x80\x80", R"("\U00040000")"},  // F1-F3 from 80 to BF, unassigned
      {"\xf3\xbf\xbf\xbf", R"("\U000fffff")"},
      {"\xf4\x80\x80\x80", R"("\U00100000")"},  // F4 up to 8F: past U+10FFFF above
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.text), c.quoted) << c.quoted;
}

}  // namespace
