#ifndef DICE_OPTION_SET_H
#define DICE_OPTION_SET_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "integer_text.h"
#include "text_buffer.h"

// An option that takes an integer value and stores it in a variable.
struct IntOption {
  std::string_view name;
  int64_t* variable;
  int64_t defaultValue;
  std::string_view usage;
};

// The declared options, in the order of declaration. The room is fixed, so
// that parsing takes no memory: dice declares two.
inline constexpr size_t kMaxOptions = 4;

struct OptionSet {
  IntOption options[kMaxOptions];
  size_t count = 0;
};

// Declares an option and sets its variable to the default; the set must
// have room for it.
void DeclareIntOption(OptionSet& options, std::string_view name, int64_t* variable, int64_t defaultValue,
                      std::string_view usage);

enum class ParseOutcome { kParsed, kHelpRequested, kFailed };

enum class ParseError { kNone, kBadSyntax, kUndefined, kMissingValue, kInvalidValue };

// What parsing found, with the parts of a failure's message as typed.
struct ParseResult {
  ParseOutcome outcome;
  ParseError error = ParseError::kNone;
  std::string_view argument = {};  // the whole argument, for bad syntax
  std::string_view name = {};      // the option's name, without minus signs or value
  std::string_view value = {};     // the rejected value
  IntegerError reason = IntegerError::kNone;
};

// Parses arguments (those after the invocation name) into the variables of
// the declared options. Options start with one or two minus signs; a value
// is attached with "=" or taken from the next argument. Scanning stops at
// "--" (consumed), at an argument shorter than two characters, and at the
// first argument that does not start with a minus sign.
ParseResult ParseOptions(const OptionSet& options, std::span<const char* const> arguments);

// Appends the error line of a failed parse, with its line feed.
void AppendParseError(TextBuffer& text, const ParseResult& failure);

// Appends the help text: a header naming the program, then two lines per
// option in the order of their names.
void AppendUsage(TextBuffer& text, std::string_view programName, const OptionSet& options);

#endif  // DICE_OPTION_SET_H
