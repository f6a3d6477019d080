#ifndef DICE_AVX2_TARGET_H
#define DICE_AVX2_TARGET_H

// The switches of the code made for processors with AVX2, private to the
// files that hold such code (the list's element writers and the vector
// steps they share with the decimal text).

// On x86-64 the list's element writers have versions for processors with
// AVX2, chosen as the list line is written.
#if defined(__x86_64__)
#define DICE_AVX2_ELEMENTS 1
#else
#define DICE_AVX2_ELEMENTS 0
#endif

#if DICE_AVX2_ELEMENTS
// The instructions of those versions: AVX2's, and the bit instructions that
// every processor with AVX2 has (BMI1's tzcnt, BMI2's mulx). The one list
// gives them to every function defined between DICE_AVX2_REGION_BEGIN and
// DICE_AVX2_REGION_END, and to the check of the processor. The compilers'
// target "avx2" brings POPCNT with it, which no processor with AVX2 lacks
// and which the check does not test.
#define DICE_AVX2_FEATURES "avx2,bmi,bmi2"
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
#endif

#endif  // DICE_AVX2_TARGET_H
