#ifndef DICE_VALUE_LIST_H
#define DICE_VALUE_LIST_H

#include <cstddef>
#include <cstdint>

// A sequence of integers that grows by appending, with its whole room taken
// at the start: a list of a billion values is then never copied to grow, and
// a list too large for memory is refused before any work is done for it.
// The values are reached through pointers, not a count: a store of a value
// cannot change a pointer, so while the list fills, the compiler keeps its
// end in a register instead of reloading a count after every store.
struct ValueList {
  int64_t* begin = nullptr;
  int64_t* end = nullptr;  // one past the last value appended
  size_t capacity = 0;
};

// Takes room for capacity values in an empty list. False, with the list left
// empty, when the memory cannot be had.
bool ReserveValueList(ValueList& list, int64_t capacity);

// Appends value; the list must have room for it.
inline void AppendValue(ValueList& list, int64_t value) { *list.end++ = value; }

// Gives the room back and leaves the list empty.
void ReleaseValueList(ValueList& list);

#endif  // DICE_VALUE_LIST_H
