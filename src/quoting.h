#ifndef DICE_QUOTING_H
#define DICE_QUOTING_H

#include <string_view>

#include "text_buffer.h"

// Appends text between double quotes, so that any bytes show unambiguously
// on one line: a double quote or backslash gets a backslash in front,
// printable characters stand as they are, and everything else becomes an
// escape (\n and its kin, \xhh for other control characters and for bytes
// that are not valid UTF-8, \uhhhh or \Uhhhhhhhh for other characters).
void AppendQuoted(TextBuffer& out, std::string_view text);

#endif  // DICE_QUOTING_H
