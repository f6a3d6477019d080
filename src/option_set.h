#ifndef DICE_OPTION_SET_H
#define DICE_OPTION_SET_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An option that takes an integer value and stores it in a variable.
struct IntOption {
  std::string_view name;
  int64_t* variable;
  int64_t defaultValue;
  std::string_view usage;
};

// The declared options, in the order of declaration.
using OptionSet = std::vector<IntOption>;

// Declares an option and sets its variable to the default.
void DeclareIntOption(OptionSet& options, std::string_view name, int64_t* variable,
                      int64_t defaultValue, std::string_view usage);

enum class ParseOutcome { kParsed, kHelpRequested, kFailed };

struct ParseResult {
  ParseOutcome outcome;
  std::string message;  // the error line, without its line feed, when kFailed
};

// Parses arguments (those after the invocation name) into the variables of
// the declared options. Options start with one or two minus signs; a value
// is attached with "=" or taken from the next argument. Scanning stops at
// "--" (consumed), at an argument shorter than two characters, and at the
// first argument that does not start with a minus sign.
ParseResult ParseOptions(const OptionSet& options, std::span<const char* const> arguments);

// The help text: a header naming the program, then two lines per option in
// the order of their names.
std::string UsageText(std::string_view programName, const OptionSet& options);

#endif  // DICE_OPTION_SET_H
