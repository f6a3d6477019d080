// dice: throws a die a given number of times and reports every value thrown
// and their sum.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "src/decimal_writer.h"
#include "src/option_set.h"
#include "src/output.h"
#include "src/random_source.h"
#include "src/value_lines.h"
#include "src/value_list.h"
#include "src/wall_clock.h"

// Throws a die of dieSurfaces faces castAmount times, writes the two inputs
// and the list of values thrown, and returns their sum. Returns nothing,
// after a message, when the throws cannot be made.
std::optional<int64_t> Cast(int64_t dieSurfaces, int64_t castAmount) {
  WriteValueLine(dieSurfaces);
  WriteValueLine(castAmount);
  if (castAmount >= 1 && dieSurfaces < 1) {
    WriteErrorLine("cannot throw a die with " + DecimalText(dieSurfaces) + " faces");
    return std::nullopt;
  }

  ValueList casts;
  if (!ReserveValueList(casts, castAmount, dieSurfaces)) {
    WriteErrorLine("not enough memory to hold " + DecimalText(castAmount) + " throws");
    return std::nullopt;
  }
  uint64_t total = 0;  // unsigned, so that a sum past the 64-bit range wraps around
  for (int64_t counter = 0; counter < castAmount; ++counter) {
    const int64_t cast = DrawBelow(dieSurfaces) + 1;
    AppendValue(casts, cast);
    total += static_cast<uint64_t>(cast);
  }
  WriteValueListLine(casts);
  ReleaseValueList(casts);
  return static_cast<int64_t>(total);
}

int main(int argc, char* argv[]) {
  SeedRandomSource(WallClockSeconds());

  int64_t surfaces = 0;
  int64_t throws = 0;
  OptionSet options;
  DeclareIntOption(options, "s", &surfaces, 20, "Specify die type");
  DeclareIntOption(options, "t", &throws, 1, "Specify dice throws");

  const std::string_view programName = argc > 0 ? argv[0] : "";
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               argc > 0 ? static_cast<size_t>(argc - 1) : 0);
  const ParseResult parsed = ParseOptions(options, arguments);
  if (parsed.outcome == ParseOutcome::kHelpRequested) {
    WriteError(UsageText(programName, options));
    return 0;
  }
  if (parsed.outcome == ParseOutcome::kFailed) {
    WriteError(parsed.message + "\n" + UsageText(programName, options));
    return 2;
  }

  WriteValueLine(surfaces);
  WriteValueLine(throws);
  const std::optional<int64_t> total = Cast(surfaces, throws);
  if (!total) return CheckedExitStatus(1);
  WriteValueLine(*total);
  return CheckedExitStatus(0);
}
