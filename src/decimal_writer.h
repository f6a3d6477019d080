#ifndef DICE_DECIMAL_WRITER_H
#define DICE_DECIMAL_WRITER_H

#include <cstddef>
#include <cstdint>

// "-9223372036854775808" is the longest decimal form.
inline constexpr size_t kMaxDecimalLength = 20;

// Writes value in decimal at out, without a terminator, and returns its
// length. out must have room for kMaxDecimalLength characters: the digits
// go out in blocks of eight, and bytes past the returned length may be
// overwritten.
size_t FormatDecimal(int64_t value, char* out);

// Writes value in decimal and a space at out, as one element of a list, and
// returns the length with the space. out must have room for
// kMaxDecimalLength + 1 characters, of which those past the returned length
// may be overwritten.
size_t FormatDecimalAndSpace(uint64_t value, char* out);

// The writers of a list's elements. Each writes count values at out as
// elements of a list, each its decimal form and a space, and returns the
// end. The values are held less one, as the list holds them (a held
// 2^64 - 1 is the value 0, which every writer writes as "0"). out must have
// room for count elements of kMaxDecimalLength + 1 characters and
// kElementSlack more, which the writers may overwrite.
using ElementWriter = char* (*)(const uint64_t* values, size_t count, char* out);
inline constexpr size_t kElementSlack = 16;

// The portable one, for any values, a value at a time.
char* WriteElements(const uint64_t* values, size_t count, char* out);

// For values up to 2^14, those of every list of up to 14 bits, each from a
// table of their texts.
inline constexpr uint64_t kSmallElementsUpTo = uint64_t{1} << 14;
char* WriteSmallElements(const uint64_t* values, size_t count, char* out);

// On x86-64 there are versions for processors with AVX2, which convert two
// or four values at once: for values of up to eight digits, of up to ten,
// of up to sixteen (and 10^16), and of any length.
#if defined(__x86_64__)
#define DICE_AVX2_ELEMENTS 1
#else
#define DICE_AVX2_ELEMENTS 0
#endif

// The writer for the values of a list whose largest value is largest, on
// this processor, chosen as the list line is written by the digits of that
// value: up to 16384 (kSmallElementsUpTo), the table's; above, on a
// processor with AVX2 (and the bit instructions that come with it), the
// version for values of up to eight digits, of up to ten, of up to sixteen
// (a die of exactly 10^16 faces too, whose largest value alone has
// seventeen), or of any length; else the portable one.
ElementWriter ElementWriterFor(uint64_t largest);

#if DICE_AVX2_ELEMENTS
// The instructions of those versions: AVX2's, and the bit instructions that
// every processor with AVX2 has (BMI1's tzcnt, BMI2's mulx). The one list
// gives them to a function (DICE_AVX2), to every function defined between
// DICE_AVX2_REGION_BEGIN and DICE_AVX2_REGION_END, and to the check of the
// processor, HasAvx2. The compilers' target "avx2" brings POPCNT with it,
// which no processor with AVX2 lacks and which the check does not test.
#define DICE_AVX2_FEATURES "avx2,bmi,bmi2"
#define DICE_AVX2 gnu::target(DICE_AVX2_FEATURES)
#define DICE_PRAGMA(text) DICE_PRAGMA_OF_EXPANDED(text)
#define DICE_PRAGMA_OF_EXPANDED(text) _Pragma(#text)
#if defined(__clang__)
#define DICE_AVX2_REGION_BEGIN \
  DICE_PRAGMA(clang attribute push(__attribute__((target(DICE_AVX2_FEATURES))), apply_to = function))
#define DICE_AVX2_REGION_END _Pragma("clang attribute pop")
#else
#define DICE_AVX2_REGION_BEGIN _Pragma("GCC push_options") DICE_PRAGMA(GCC target(DICE_AVX2_FEATURES))
#define DICE_AVX2_REGION_END _Pragma("GCC pop_options")
#endif

// Whether this processor has them.
bool HasAvx2();

[[DICE_AVX2]] char* WriteEightDigitElements(const uint64_t* values, size_t count, char* out);
[[DICE_AVX2]] char* WriteTenDigitElements(const uint64_t* values, size_t count, char* out);
[[DICE_AVX2]] char* WriteSixteenDigitElements(const uint64_t* values, size_t count, char* out);
[[DICE_AVX2]] char* WriteElementsOfAnyLength(const uint64_t* values, size_t count, char* out);
#endif

#endif  // DICE_DECIMAL_WRITER_H
