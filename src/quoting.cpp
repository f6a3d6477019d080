#include "quoting.h"

#include <cstddef>

#include "printable.h"

namespace {

struct DecodedCharacter {
  char32_t codePoint;
  size_t length;  // 0 when the byte at the start begins no valid sequence
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at the start of text. Overlong forms,
// surrogates and code points past U+10FFFF are not valid UTF-8; the second
// byte's range excludes them.
DecodedCharacter DecodeUtf8(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};

  size_t length = 0;
  char32_t codePoint = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return {0, 0};
  }
  if (text.size() < length || byte(1) < secondLow || byte(1) > secondHigh) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return {0, 0};
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  return {codePoint, length};
}

// Appends a backslash and the escape's letter, then value as that many
// lower-case hexadecimal digits (none for an escape of one letter).
void AppendEscape(TextBuffer& out, char letter, char32_t value, int digits) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  char escape[10] = {'\\', letter};
  for (int i = 0; i < digits; ++i) escape[2 + i] = kHexDigits[(value >> (4 * (digits - 1 - i))) & 0xF];
  AppendText(out, std::string_view(escape, static_cast<size_t>(2 + digits)));
}

// The letter of the short escape for a control character, or 0.
char ShortEscape(char32_t codePoint) {
  switch (codePoint) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    default: return 0;
  }
}

}  // namespace

void AppendQuoted(TextBuffer& out, std::string_view text) {
  AppendCharacter(out, '"');
  while (!text.empty()) {
    const DecodedCharacter character = DecodeUtf8(text);
    if (character.length == 0) {
      AppendEscape(out, 'x', static_cast<unsigned char>(text.front()), 2);
      text.remove_prefix(1);
      continue;
    }
    const char32_t codePoint = character.codePoint;
    if (codePoint == '"' || codePoint == '\\') {
      AppendEscape(out, static_cast<char>(codePoint), 0, 0);
    } else if (IsPrintable(codePoint)) {
      AppendText(out, std::string_view(text.data(), character.length));
    } else if (const char letter = ShortEscape(codePoint)) {
      AppendEscape(out, letter, 0, 0);
    } else if (codePoint < 0x20) {
      AppendEscape(out, 'x', codePoint, 2);
    } else if (codePoint <= 0xFFFF) {
      AppendEscape(out, 'u', codePoint, 4);
    } else {
      AppendEscape(out, 'U', codePoint, 8);
    }
    text.remove_prefix(character.length);
  }
  AppendCharacter(out, '"');
}
