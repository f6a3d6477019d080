#include "option_set.h"

#include <algorithm>

#include "decimal_writer.h"
#include "integer_text.h"
#include "quoting.h"

namespace {

const IntOption* FindOption(const OptionSet& options, std::string_view name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const IntOption& option) { return option.name == name; });
  return found == options.end() ? nullptr : &*found;
}

ParseResult Failure(std::string message) { return {ParseOutcome::kFailed, std::move(message)}; }

}  // namespace

void DeclareIntOption(OptionSet& options, std::string_view name, int64_t* variable,
                      int64_t defaultValue, std::string_view usage) {
  *variable = defaultValue;
  options.push_back({name, variable, defaultValue, usage});
}

ParseResult ParseOptions(const OptionSet& options, std::span<const char* const> arguments) {
  for (size_t next = 0; next < arguments.size();) {
    const std::string_view argument = arguments[next++];
    if (argument.size() < 2 || argument.front() != '-') break;
    if (argument == "--") break;

    std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
    if (name.front() == '-' || name.front() == '=') {
      return Failure("bad flag syntax: " + std::string(argument));
    }
    std::string_view value;
    bool hasValue = false;
    if (const size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
      hasValue = true;
    }

    const IntOption* option = FindOption(options, name);
    if (option == nullptr) {
      if (name == "h" || name == "help") return {ParseOutcome::kHelpRequested, {}};
      return Failure("flag provided but not defined: -" + std::string(name));
    }
    if (!hasValue) {
      if (next == arguments.size()) return Failure("flag needs an argument: -" + std::string(name));
      value = arguments[next++];
    }
    const IntegerReading reading = ReadInteger(value);
    if (reading.error != IntegerError::kNone) {
      return Failure("invalid value " + Quote(value) + " for flag -" + std::string(name) + ": " +
                     std::string(IntegerErrorText(reading.error)));
    }
    *option->variable = reading.value;
  }
  return {ParseOutcome::kParsed, {}};
}

std::string UsageText(std::string_view programName, const OptionSet& options) {
  std::vector<const IntOption*> byName;
  for (const IntOption& option : options) byName.push_back(&option);
  std::sort(byName.begin(), byName.end(),
            [](const IntOption* a, const IntOption* b) { return a->name < b->name; });

  std::string text = "Usage of " + std::string(programName) + ":\n";
  for (const IntOption* option : byName) {
    text += "  -" + std::string(option->name) + " int\n";
    text += "    \t" + std::string(option->usage);
    if (option->defaultValue != 0) text += " (default " + DecimalText(option->defaultValue) + ")";
    text += '\n';
  }
  return text;
}
