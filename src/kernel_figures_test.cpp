/*
 * Checks the parsing and arithmetic helpers on literal inputs, with cases right at kUnknown, which
 * is also the largest uint64_t, so a result there must read as not known rather than wrap round.
 */
#include "kernel_figures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(KernelFiguresTest, ReadsTheNumberAtTheStartOfAText) {
  const struct {
    std::string text;
    uint64_t number;
  } cases[] = {
      {"0", 0},
      {"1048576\n", 1048576},
      {" \t 42 kB", 42},
      {"00000000000000000000000000000007", 7},
      {"18446744073709551614", 18446744073709551614u},  // the largest known number
      {"18446744073709551615", kUnknown},
      {"99999999999999999999", kUnknown},
      {"", kUnknown},
      {"  ", kUnknown},
      {"max\n", kUnknown},
      {"-1", kUnknown},
      {"+1", kUnknown},
      {"\n1", kUnknown},
      {"12ab", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberAt(c.text), c.number) << '"' << c.text << '"';
}

// The words of a text, as TakeWord takes them until the text is empty, and
// what is left after each.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  // Each call on a non-empty text takes at least one character, blanks included, so the loop ends
  // even when no word is left.
  while (!text.empty()) {
    words.emplace_back(TakeWord(text));
    words.emplace_back(text);
  }
  return words;
}

TEST(KernelFiguresTest, TakesWordsAndFields) {
  EXPECT_EQ(
      WordsOf("/dev/zram0\tpartition  8 "),
      (std::vector<std::string>{"/dev/zram0", "\tpartition  8 ", "partition", "  8 ", "8", " ", "", ""}));
  EXPECT_EQ(WordsOf("  "), (std::vector<std::string>{"", ""}));
  std::string_view text = "a:b::c";
  std::vector<std::string> fields;
  while (!text.empty()) fields.emplace_back(TakeField(text, ':'));
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b", "", "c"}));
  // A separator at the end goes with the field before it, so no empty last field follows.
  text = "a:";
  EXPECT_EQ(TakeField(text, ':'), "a");
  EXPECT_EQ(text, "");
  EXPECT_TRUE(ListHolds("rw,memory,nosuid", "memory"));
  EXPECT_TRUE(ListHolds("memory", "memory"));
  EXPECT_FALSE(ListHolds("rw,memoryx,xmemory", "memory"));
  EXPECT_FALSE(ListHolds("", "memory"));
}

TEST(KernelFiguresTest, KeepsSumsAndSizesWithinKnownNumbers) {
  EXPECT_EQ(AddCapped(1, 2), 3u);
  // This sum is exactly UINT64_MAX, so it equals kUnknown without being capped; the next one would
  // wrap to 0.
  EXPECT_EQ(AddCapped(kUnknown - 1, 1), kUnknown);
  EXPECT_EQ(AddCapped(kUnknown - 1, 2), kUnknown);
  EXPECT_EQ(AddCapped(kUnknown, 0), kUnknown);
  EXPECT_EQ(KibibytesInBytes(3), 3072u);
  EXPECT_EQ(KibibytesInBytes(kUnknown / 1024), kUnknown / 1024 * 1024);
  // One kibibyte less gives 2^64 - 1024 bytes, the most that fits; this product would be 2^64 and
  // wrap to 0.
  EXPECT_EQ(KibibytesInBytes(kUnknown / 1024 + 1), kUnknown);
  EXPECT_EQ(KibibytesInBytes(kUnknown), kUnknown);
}

}  // namespace
