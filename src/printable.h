#ifndef DICE_PRINTABLE_H
#define DICE_PRINTABLE_H

// Whether a code point may stand as it is in quoted text: a letter, mark,
// number, punctuation or symbol of Unicode 13.0, or the ordinary space.
bool IsPrintable(char32_t codePoint);

#endif  // DICE_PRINTABLE_H
