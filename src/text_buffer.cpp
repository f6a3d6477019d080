/*
 * All appends end in AppendText, which calls the sink only when the buffer is full, so the caller
 * must finish with FlushText to hand on the rest.
 */
#include "text_buffer.h"

#include <algorithm>
#include <cstring>

#include "decimal_text.h"

void AppendText(TextBuffer& text, std::string_view bytes) {
  while (!bytes.empty()) {
    // Flushed only once another byte is due: 4096 bytes stay one piece, 4097 go out as 4096 and 1.
    if (text.used == sizeof text.bytes) FlushText(text);
    const size_t taken = std::min(bytes.size(), sizeof text.bytes - text.used);
    std::memcpy(text.bytes + text.used, bytes.data(), taken);
    text.used += taken;
    bytes.remove_prefix(taken);
  }
}

void AppendCharacter(TextBuffer& text, char character) { AppendText(text, std::string_view(&character, 1)); }

void AppendDecimal(TextBuffer& text, int64_t value) {
  char digits[kMaxDecimalLength];
  AppendText(text, std::string_view(digits, FormatDecimal(value, digits)));
}

void FlushText(TextBuffer& text) {
  // A second flush in a row makes no call to the sink.
  if (text.used != 0) text.sink(std::string_view(text.bytes, text.used));
  text.used = 0;
}
