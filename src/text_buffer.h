#ifndef DICE_TEXT_BUFFER_H
#define DICE_TEXT_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// Text gathered in a buffer of fixed size and handed to a sink in pieces as
// the buffer fills. Up to 4096 bytes, the size of a pipe's atomic write, a
// message and the usage text reach the sink whole, as one write that no
// other writer's can interleave; text of any length can be gathered
// without taking memory.
struct TextBuffer {
  void (*sink)(std::string_view bytes);
  size_t used = 0;
  char bytes[4096] = {};
};

void AppendText(TextBuffer& text, std::string_view bytes);
void AppendCharacter(TextBuffer& text, char character);

// Appends value in decimal.
void AppendDecimal(TextBuffer& text, int64_t value);

// Hands what has been gathered to the sink.
void FlushText(TextBuffer& text);

#endif  // DICE_TEXT_BUFFER_H
