#ifndef DICE_VALUE_LIST_H
#define DICE_VALUE_LIST_H

#include <cstddef>
#include <cstdint>

// A sequence of integers that grows by appending, with its whole room taken
// at the start: a list of a billion values is then never copied to grow, and
// a list too large for memory is refused before any work is done for it.
struct ValueList {
  int64_t* values = nullptr;
  size_t size = 0;
  size_t capacity = 0;
};

// Takes room for capacity values in an empty list. False, with the list left
// empty, when the memory cannot be had.
bool ReserveValueList(ValueList& list, int64_t capacity);

// Appends value; the list must have room for it.
inline void AppendValue(ValueList& list, int64_t value) { list.values[list.size++] = value; }

// Gives the room back and leaves the list empty.
void ReleaseValueList(ValueList& list);

#endif  // DICE_VALUE_LIST_H
