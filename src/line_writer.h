#ifndef DICE_LINE_WRITER_H
#define DICE_LINE_WRITER_H

#include <cstddef>
#include <cstdint>

#include "value_list.h"

// Writes value in decimal and a line feed to standard output, as one write.
void WriteValueLine(int64_t value);

// Writes the list to standard output as one line: "[", the values in decimal
// separated by single spaces, "]" and a line feed. A long line goes out in
// large pieces as it is formed.
void WriteValueListLine(const ValueList& list);

// The memory that writing the list line takes, whatever the list's length:
// the piece of the line being formed, and the table of the texts of pairs
// of values.
size_t ListLineMemory();

#endif  // DICE_LINE_WRITER_H
