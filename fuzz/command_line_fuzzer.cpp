// Drives the command-line layer (option parsing, integer reading, quoting)
// with arbitrary argument vectors, and checks what a fault would break: no
// crash and no undefined behaviour (the sanitizers watch for those), an
// accepted integer reads back from its decimal form, and a quoted text is
// one clean line of valid UTF-8 that unquotes to the original bytes.
//
// The input is the argument vector with a NUL byte after each argument, as
// the kernel hands it over.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "decimal_text.h"
#include "integer_text.h"
#include "option_set.h"
#include "quoting.h"
#include "text_capture.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
// Written from the table of well-formed byte sequences, apart from the
// decoder that quoting uses, so that the two check each other.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(text[i])); };
  const auto in = [&](size_t i, unsigned low, unsigned high) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const unsigned lead = byte(0);
  if (lead <= 0x7F) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (lead == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
    return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
  if (lead == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  if (lead >= 0xF1 && lead <= 0xF3) {
    return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  if (lead == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  return 0;
}

char32_t CodePointOf(std::string_view sequence) {
  if (sequence.size() == 1) return static_cast<unsigned char>(sequence[0]);
  char32_t codePoint = static_cast<unsigned char>(sequence[0]) & (0x7F >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) codePoint = (codePoint << 6) | (sequence[i] & 0x3F);
  return codePoint;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t HexValue(std::string_view digits) {
  char32_t value = 0;
  for (const char c : digits) {
    Require((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    value = value * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return value;
}

// Checks the quoted form of text and that undoing its escapes gives text.
void CheckQuoted(std::string_view text) {
  const std::string quoted = TextOf([&](TextBuffer& out) { AppendQuoted(out, text); });
  Require(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
  std::string_view inner(quoted);
  inner = inner.substr(1, inner.size() - 2);
  std::string unquoted;
  while (!inner.empty()) {
    const size_t length = Utf8SequenceLength(inner);
    Require(length != 0);
    const char32_t c = CodePointOf(inner.substr(0, length));
    if (c != '\\') {
      // No bare double quote, no C0 or C1 control character, no delete.
      Require(c != '"' && c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
      unquoted.append(inner.substr(0, length));
      inner.remove_prefix(length);
      continue;
    }
    Require(inner.size() >= 2);
    const char escape = inner[1];
    inner.remove_prefix(2);
    const std::string_view shortEscapes = "abfnrtv";
    const std::string_view controls = "\a\b\f\n\r\t\v";
    if (escape == '\\' || escape == '"') {
      unquoted += escape;
    } else if (const size_t at = shortEscapes.find(escape); at != std::string_view::npos) {
      unquoted += controls[at];
    } else {
      const size_t digits = escape == 'x' ? 2 : escape == 'u' ? 4 : escape == 'U' ? 8 : 0;
      Require(digits != 0 && inner.size() >= digits);
      const char32_t value = HexValue(inner.substr(0, digits));
      inner.remove_prefix(digits);
      if (escape == 'x') {
        unquoted += static_cast<char>(value);
      } else {
        Require(value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF));
        AppendUtf8(unquoted, value);
      }
    }
  }
  Require(unquoted == text);
}

void CheckInteger(std::string_view text) {
  const IntegerReading reading = ReadInteger(text);
  if (reading.error != IntegerError::kNone) return;
  char decimal[kMaxDecimalLength];
  const std::string_view written(decimal, FormatDecimal(reading.value, decimal));
  const IntegerReading again = ReadInteger(written);
  Require(again.error == IntegerError::kNone && again.value == reading.value);
  Require(TextOf([&](TextBuffer& out) { AppendDecimal(out, reading.value); }) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t start = 0; start < input.size();) {
    const size_t end = std::min(input.find('\0', start), input.size());
    arguments.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  for (const std::string& argument : arguments) {
    CheckQuoted(argument);
    CheckInteger(argument);
  }

  int64_t surfaces = 0;
  int64_t throws = 0;
  OptionSet options;
  DeclareIntOption(options, "s", &surfaces, 20, "Specify die type");
  DeclareIntOption(options, "t", &throws, 1, "Specify dice throws");
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const ParseResult result = ParseOptions(options, argv);
  const std::string message = TextOf([&](TextBuffer& out) { AppendParseError(out, result); });
  Require((result.outcome == ParseOutcome::kFailed) == !message.empty());
  // A rejected value is shown quoted, so its message stays one line.
  if (message.starts_with("invalid value ")) Require(message.find('\n') == message.size() - 1);
  const std::string_view programName =
      arguments.empty() ? std::string_view() : std::string_view(arguments.front());
  Require(TextOf([&](TextBuffer& out) { AppendUsage(out, programName, options); }).starts_with("Usage of "));
  return 0;
}
