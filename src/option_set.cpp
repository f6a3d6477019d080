/*
 * Keeps a small table of integer options and turns command-line arguments into numbers, written
 * straight through the pointer each option holds. Declaring comes first, since it fills the table
 * that parsing searches and sets the values that stay when an option is not given. A parse result
 * holds views into the arguments, so their text must outlive it. The error line is built from that
 * result, the help text from the table.
 */
#include "option_set.h"

#include <algorithm>
#include <cassert>

#include "quoting.h"

namespace {

const IntOption* FindOption(const OptionSet& options, std::string_view name) {
  const IntOption* const end = options.options + options.count;
  // The first match wins: if a name is declared twice, the later entry gets its default but
  // parsing never reaches it.
  const IntOption* const found =
      std::find_if(options.options, end, [&](const IntOption& option) { return option.name == name; });
  return found == end ? nullptr : found;
}

ParseResult Failure(ParseError error, std::string_view argument, std::string_view name) {
  return {ParseOutcome::kFailed, error, argument, name, {}, IntegerError::kNone};
}

// The text from position on: string_view::substr checks the position with
// an exception, which this program does without.
std::string_view After(std::string_view text, size_t position) {
  // The position must not exceed the size; the callers pass at most one past a character they have
  // found.
  text.remove_prefix(position);
  return text;
}

}  // namespace

void DeclareIntOption(OptionSet& options, std::string_view name, int64_t* variable, int64_t defaultValue,
                      std::string_view usage) {
  assert(options.count < kMaxOptions);
  *variable = defaultValue;
  options.options[options.count++] = {name, variable, defaultValue, usage};
}

ParseResult ParseOptions(const OptionSet& options, std::span<const char* const> arguments) {
  // The body advances next, since an option uses up one argument or two.
  for (size_t next = 0; next < arguments.size();) {
    const std::string_view argument = arguments[next++];
    if (argument.size() < 2 || argument.front() != '-') break;
    if (argument == "--") break;

    std::string_view name = After(argument, argument[1] == '-' ? 2 : 1);
    // The name has at least one character here: "-" and "--" have already ended the scan.
    if (name.front() == '-' || name.front() == '=') return Failure(ParseError::kBadSyntax, argument, {});
    std::string_view value;
    bool hasValue = false;
    // The first equals sign splits the argument, so "-t=3=4" gives the name "t" and the value
    // "3=4".
    if (const size_t equals = name.find('='); equals != std::string_view::npos) {
      value = After(name, equals + 1);
      name = std::string_view(name.data(), equals);
      hasValue = true;
    }

    const IntOption* option = FindOption(options, name);
    if (option == nullptr) {
      // Help is tried only after the lookup fails, so a declared option named "h" or "help" would
      // take precedence.
      if (name == "h" || name == "help") return {ParseOutcome::kHelpRequested};
      return Failure(ParseError::kUndefined, argument, name);
    }
    if (!hasValue) {
      if (next == arguments.size()) return Failure(ParseError::kMissingValue, argument, name);
      // The next argument is the value whatever it looks like, which lets "-s -5" store -5.
      value = arguments[next++];
    }
    // The variable changes only after a good reading, but options stored before a failure keep
    // their new values.
    const IntegerReading reading = ReadInteger(value);
    if (reading.error != IntegerError::kNone) {
      return {ParseOutcome::kFailed, ParseError::kInvalidValue, argument, name, value, reading.error};
    }
    *option->variable = reading.value;
  }
  return {ParseOutcome::kParsed};
}

void AppendParseError(TextBuffer& text, const ParseResult& failure) {
  switch (failure.error) {
    case ParseError::kBadSyntax:
      AppendText(text, "bad flag syntax: ");
      AppendText(text, failure.argument);
      break;
    case ParseError::kUndefined:
      AppendText(text, "flag provided but not defined: -");
      AppendText(text, failure.name);
      break;
    case ParseError::kMissingValue:
      AppendText(text, "flag needs an argument: -");
      AppendText(text, failure.name);
      break;
    case ParseError::kInvalidValue:
      AppendText(text, "invalid value ");
      AppendQuoted(text, failure.value);
      AppendText(text, " for flag -");
      AppendText(text, failure.name);
      AppendText(text, ": ");
      AppendText(text, IntegerErrorText(failure.reason));
      break;
    // Returns before the line feed, so a result without an error appends nothing.
    case ParseError::kNone: return;
  }
  AppendCharacter(text, '\n');
}

void AppendUsage(TextBuffer& text, std::string_view programName, const OptionSet& options) {
  // Sorts pointers, which leaves the table in its order of declaration.
  const IntOption* byName[kMaxOptions] = {};
  for (size_t i = 0; i < options.count; ++i) byName[i] = &options.options[i];
  std::sort(byName, byName + options.count,
            [](const IntOption* a, const IntOption* b) { return a->name < b->name; });

  AppendText(text, "Usage of ");
  AppendText(text, programName);
  AppendText(text, ":\n");
  for (size_t i = 0; i < options.count; ++i) {
    AppendText(text, "  -");
    AppendText(text, byName[i]->name);
    AppendText(text, " int\n    \t");
    AppendText(text, byName[i]->usage);
    // A default of zero is left out of the help text.
    if (byName[i]->defaultValue != 0) {
      AppendText(text, " (default ");
      AppendDecimal(text, byName[i]->defaultValue);
      AppendCharacter(text, ')');
    }
    AppendCharacter(text, '\n');
  }
}
