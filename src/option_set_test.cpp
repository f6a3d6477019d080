/*
 * Tests parsing, error lines and help text through a table of cases for two options like those of
 * the program. Each case is parsed from freshly declared defaults, and its outcome, its message
 * and, after a successful parse, both variables are compared. Separate tests cover the defaults
 * themselves, the sorted help text and the limit on declarations.
 */
#include "option_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "text_capture.h"

namespace {

// The message is written without its line feed, and an empty one means that nothing may be
// appended. The two numbers count only when the outcome is kParsed; the other cases give 0 for
// both.
struct ParseCase {
  std::vector<const char*> arguments;
  ParseOutcome outcome;
  const char* message;
  int64_t surfaces;
  int64_t throws;
};

constexpr ParseOutcome kParsed = ParseOutcome::kParsed;
constexpr ParseOutcome kHelp = ParseOutcome::kHelpRequested;
constexpr ParseOutcome kFailed = ParseOutcome::kFailed;

// The options of dice itself, with their defaults 20 and 1.
class DiceOptionsTest : public testing::Test {
 protected:
  DiceOptionsTest() { Declare(); }

  void Declare() {
    // Emptying the set first makes repeated calls possible. The constructor fills two of the four
    // places and the first Check would fill the other two, so without this line the second Check
    // would find no room.
    options_ = {};
    DeclareIntOption(options_, "s", &surfaces_, 20, "Specify die type");
    DeclareIntOption(options_, "t", &throws_, 1, "Specify dice throws");
  }

  // Parses from the defaults, as a fresh run would.
  void Check(const ParseCase& c) {
    Declare();
    const ParseResult result = ParseOptions(options_, c.arguments);
    std::string shown;
    // The brackets keep empty arguments visible in a failure report: "-s" followed by an empty
    // string shows as [-s] [].
    for (const char* argument : c.arguments) shown += std::string(" [") + argument + "]";
    EXPECT_EQ(result.outcome, c.outcome) << shown;
    // The error line is requested for every outcome, so this also checks that successful parses
    // and help requests append nothing.
    EXPECT_EQ(TextOf([&](TextBuffer& text) { AppendParseError(text, result); }),
              *c.message == '\0' ? "" : std::string(c.message) + "\n")
        << shown;
    // After a failure or a help request the variables may hold values from earlier options: "-s 6
    // -t" fails with 6 already stored.
    if (c.outcome == kParsed) {
      EXPECT_EQ(surfaces_, c.surfaces) << shown;
      EXPECT_EQ(throws_, c.throws) << shown;
    }
  }

  OptionSet options_;
  // Both variables start at 0, so the 20 and 1 seen by the tests can only come from declaring the
  // options.
  int64_t surfaces_ = 0;
  int64_t throws_ = 0;
};

TEST_F(DiceOptionsTest, DeclaringSetsTheDefaults) {
  EXPECT_EQ(surfaces_, 20);
  EXPECT_EQ(throws_, 1);
}

// The cases that end a scan early put an option after the stopping point and expect it to have no
// effect: in "-s 6 - -t 3" the second variable stays 1. A repeated option keeps its last value,
// and in "-t -s -s 4" the first "-s" is taken as the value of "-t".
TEST_F(DiceOptionsTest, TakesTheNextArgumentAsValueAndStopsWhereScanningEnds) {
  // clang-format off
  const ParseCase cases[] = {
      {{}, kParsed, "", 20, 1},
      {{"-s", "6", "-t", "3"}, kParsed, "", 6, 3},
      {{"--s", "6", "--t=3"}, kParsed, "", 6, 3},
      {{"-s=6", "-t=3", "extra", "-t", "9"}, kParsed, "", 6, 3},
      {{"-s", "6", "-s", "8"}, kParsed, "", 8, 1},
      {{"-s", "-5"}, kParsed, "", -5, 1},
      {{"-t", "-s", "-s", "4"}, kFailed, "invalid value \"-s\" for flag -t: parse error", 0, 0},
      {{"-t", "-3", "-s", "-0"}, kParsed, "", 0, -3},
      {{"--", "-s", "6"}, kParsed, "", 20, 1},
      {{"-s", "6", "--", "-t", "3"}, kParsed, "", 6, 1},
      {{"-s", "6", "-", "-t", "3"}, kParsed, "", 6, 1},
      {{"-s", "6", "", "-t", "3"}, kParsed, "", 6, 1},
      {{"-s", "6", "extra", "-h"}, kParsed, "", 6, 1},
      {{"-s", "6", "x", "-bogus"}, kParsed, "", 6, 1},
      {{"-s", "0x10", "-t", "0b101"}, kParsed, "", 16, 5},
      {{"-s", "-9223372036854775808", "-t", "9223372036854775807"}, kParsed, "",
       std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()},
  };
  // clang-format on
  for (const ParseCase& c : cases) Check(c);
}

// A value attached to a help request is ignored, and parsing returns at once, so the undefined
// "-x" after "-h" is not reported.
TEST_F(DiceOptionsTest, AnswersHelpRequests) {
  // clang-format off
  const ParseCase cases[] = {
      {{"-h"}, kHelp, "", 0, 0},
      {{"-help"}, kHelp, "", 0, 0},
      {{"--help"}, kHelp, "", 0, 0},
      {{"-help=yes"}, kHelp, "", 0, 0},
      {{"--h="}, kHelp, "", 0, 0},
      {{"-s", "6", "-h", "-x"}, kHelp, "", 0, 0},
  };
  // clang-format on
  for (const ParseCase& c : cases) Check(c);
}

// The first error ends the parse, so "-x -h" reports "-x" rather than asking for help. Names must
// match whole and in case: "-s6" looks for an option named "s6". The case with the byte 0xFF and a
// line feed shows that a rejected value is escaped, which keeps the message on one line.
TEST_F(DiceOptionsTest, ReportsEachKindOfError) {
  // clang-format off
  const ParseCase cases[] = {
      {{"-x"}, kFailed, "flag provided but not defined: -x", 0, 0},
      {{"-S", "6"}, kFailed, "flag provided but not defined: -S", 0, 0},
      {{"-s6"}, kFailed, "flag provided but not defined: -s6", 0, 0},
      {{"--help2=1"}, kFailed, "flag provided but not defined: -help2", 0, 0},
      {{"-x", "-h"}, kFailed, "flag provided but not defined: -x", 0, 0},
      {{"---s", "6"}, kFailed, "bad flag syntax: ---s", 0, 0},
      {{"-=6"}, kFailed, "bad flag syntax: -=6", 0, 0},
      {{"--=6"}, kFailed, "bad flag syntax: --=6", 0, 0},
      {{"-t"}, kFailed, "flag needs an argument: -t", 0, 0},
      {{"-s", "6", "-t"}, kFailed, "flag needs an argument: -t", 0, 0},
      {{"-s="}, kFailed, "invalid value \"\" for flag -s: parse error", 0, 0},
      {{"-s", ""}, kFailed, "invalid value \"\" for flag -s: parse error", 0, 0},
      {{"-t=3=4"}, kFailed, "invalid value \"3=4\" for flag -t: parse error", 0, 0},
      {{"-s", "08"}, kFailed, "invalid value \"08\" for flag -s: parse error", 0, 0},
      {{"-s", "9223372036854775808"}, kFailed,
       "invalid value \"9223372036854775808\" for flag -s: value out of range", 0, 0},
      {{"-s", "\xff\n"}, kFailed, "invalid value \"\\xff\\n\" for flag -s: parse error", 0, 0},
      {{"-s", "6", "-s", "x"}, kFailed, "invalid value \"x\" for flag -s: parse error", 0, 0},
  };
  // clang-format on
  for (const ParseCase& c : cases) Check(c);
}

// The options are declared in reverse order of name, so the expected text holds only if the
// listing sorts them. The defaults -3 and 0 show that a negative default is printed and a zero one
// is not.
TEST(UsageTextTest, ListsOptionsByNameWithTheirDefaults) {
  int64_t zebra = 0;
  int64_t apple = 0;
  OptionSet options;
  DeclareIntOption(options, "zebra", &zebra, -3, "Last by name");
  DeclareIntOption(options, "apple", &apple, 0, "First by name");
  EXPECT_EQ(TextOf([&](TextBuffer& text) { AppendUsage(text, "prog", options); }),
            "Usage of prog:\n"
            "  -apple int\n"
            "    \tFirst by name\n"
            "  -zebra int\n"
            "    \tLast by name (default -3)\n");
}

#ifndef NDEBUG
// The set's room is fixed: declaring past it is checked where assertions
// are on.
TEST(OptionSetDeathTest, ChecksItsRoom) {
  // Five declarations go into four places, so the last one fails the assertion. The pattern
  // matches because the assertion's message quotes its condition, which names kMaxOptions. The
  // repeated name does no harm, since declaring does not look for duplicates.
  EXPECT_DEATH(
      {
        int64_t variables[kMaxOptions + 1] = {};
        OptionSet options;
        for (int64_t& variable : variables) DeclareIntOption(options, "x", &variable, 0, "");
      },
      "kMaxOptions");
}
#endif

}  // namespace
