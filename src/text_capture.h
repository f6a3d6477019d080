#ifndef DICE_TEXT_CAPTURE_H
#define DICE_TEXT_CAPTURE_H

// For the tests and the fuzzer: the text that a function appends to a
// TextBuffer, as a string.

#include <string>
#include <string_view>

#include "text_buffer.h"

inline std::string capturedText;

inline void CaptureText(std::string_view bytes) { capturedText.append(bytes); }

template <typename Append>
std::string TextOf(Append append) {
  capturedText.clear();
  TextBuffer text{CaptureText};
  append(text);
  FlushText(text);
  return capturedText;
}

#endif  // DICE_TEXT_CAPTURE_H
