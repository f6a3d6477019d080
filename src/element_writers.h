#ifndef DICE_ELEMENT_WRITERS_H
#define DICE_ELEMENT_WRITERS_H

#include <cstddef>
#include <cstdint>

#include "decimal_text.h"

// The writers of a list's elements, each a value's decimal form and a space.

// Writes value in decimal and a space at out, as one element of a list, and
// returns the length with the space. out must have room for
// kMaxDecimalLength + 1 characters, of which those past the returned length
// may be overwritten.
size_t FormatDecimalAndSpace(uint64_t value, char* out);

// Each writer writes count values at out as elements of a list and returns
// the end. The values are held less one, as the list holds them (a held
// 2^64 - 1 is the value 0, which every writer writes as "0"). out must have
// room for count elements of kMaxDecimalLength + 1 characters and
// kElementSlack more, which the writers may overwrite.
using ElementWriter = char* (*)(const uint64_t* values, size_t count, char* out);
inline constexpr size_t kElementSlack = 16;

// The portable one, for any values, a value at a time.
char* WriteElements(const uint64_t* values, size_t count, char* out);

// The writer for the values of a list whose largest value is largest, on
// this processor, chosen by the digits of that value: up to 16384, each from
// a table of their texts; above, on an x86-64 processor with AVX2 (and the
// bit instructions that come with it), a version that converts four
// values at once, for values of up to eight digits, of up to ten, of up to
// sixteen (a die of exactly 10^16 faces too, whose largest value alone has
// seventeen), or of any length; else the portable one.
ElementWriter ElementWriterFor(uint64_t largest);

#endif  // DICE_ELEMENT_WRITERS_H
