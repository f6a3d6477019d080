// dice: throws a die a given number of times and reports every value thrown
// and their sum.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "src/line_writer.h"
#include "src/option_set.h"
#include "src/output.h"
#include "src/random_source.h"
#include "src/run_memory.h"
#include "src/text_buffer.h"
#include "src/value_list.h"
#include "src/wall_clock.h"

// Refuses the throws in one line on standard error that names the count at
// fault, such as "dice: cannot throw a die with 0 faces".
void WriteRefusal(std::string_view before, int64_t count, std::string_view after) {
  TextBuffer message{WriteError};
  AppendText(message, "dice: ");
  AppendText(message, before);
  AppendDecimal(message, count);
  AppendText(message, after);
  AppendCharacter(message, '\n');
  FlushText(message);
}

// Throws a die of dieSurfaces faces castAmount times, writes the two inputs
// and the list of values thrown, and returns their sum. Returns nothing,
// after a message, when the throws cannot be made.
std::optional<int64_t> Cast(int64_t dieSurfaces, int64_t castAmount) {
  WriteValueLine(dieSurfaces);
  WriteValueLine(castAmount);
  if (castAmount >= 1 && dieSurfaces < 1) {
    WriteRefusal("cannot throw a die with ", dieSurfaces, " faces");
    return std::nullopt;
  }

  ValueList casts;
  if (!RunFitsInMemory(castAmount, dieSurfaces) || !ReserveValueList(casts, castAmount, dieSurfaces)) {
    WriteRefusal("not enough memory to hold ", castAmount, " throws");
    return std::nullopt;
  }
  const DrawBound faces = MakeDrawBound(dieSurfaces);
  uint64_t total = 0;  // unsigned, so that a sum past the 64-bit range wraps around
  // castAmount throws, in order: each a draw, appended and added to the sum.
  AppendValues(casts, castAmount, [&] {
    const int64_t cast = DrawBelow(faces) + 1;
    total += static_cast<uint64_t>(cast);
    return cast;
  });
  WriteValueListLine(casts);
  ReleaseValueList(casts);
  return static_cast<int64_t>(total);
}

int main(int argc, char* argv[]) {
  SeedRandomSource(WallClockSeconds());
  IgnoreFileSizeSignal();

  int64_t surfaces = 0;
  int64_t throws = 0;
  OptionSet options;
  DeclareIntOption(options, "s", &surfaces, 20, "Specify die type");
  DeclareIntOption(options, "t", &throws, 1, "Specify dice throws");

  const std::string_view programName = argc > 0 ? argv[0] : "";
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               argc > 0 ? static_cast<size_t>(argc - 1) : 0);
  const ParseResult parsed = ParseOptions(options, arguments);
  if (parsed.outcome != ParseOutcome::kParsed) {
    // An option error's message line, then the usage text; a help request
    // has no message.
    TextBuffer usage{WriteError};
    AppendParseError(usage, parsed);
    AppendUsage(usage, programName, options);
    FlushText(usage);
    return parsed.outcome == ParseOutcome::kHelpRequested ? 0 : 2;
  }

  WriteValueLine(surfaces);
  WriteValueLine(throws);
  const std::optional<int64_t> total = Cast(surfaces, throws);
  if (!total) return CheckedExitStatus(1);
  WriteValueLine(*total);
  return CheckedExitStatus(0);
}
