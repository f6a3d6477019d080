#ifndef DICE_QUOTING_H
#define DICE_QUOTING_H

#include <string>
#include <string_view>

// The text between double quotes, so that any bytes show unambiguously on
// one line: a double quote or backslash gets a backslash in front, printable
// characters stand as they are, and everything else becomes an escape (\n and
// its kin, \xhh for other control characters and for bytes that are not
// valid UTF-8, \uhhhh or \Uhhhhhhhh for other characters).
std::string Quote(std::string_view text);

#endif  // DICE_QUOTING_H
