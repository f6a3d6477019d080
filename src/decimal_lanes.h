#ifndef DICE_DECIMAL_LANES_H
#define DICE_DECIMAL_LANES_H

// The decimal writer's steps on vector registers, for x86-64, where SSE2 is
// always there and AVX2 often is. Both kinds of lanes are private to each
// file that includes this header, so that no copy of a step compiled for
// AVX2 can stand in for the SSE2 one of a processor without it.

#include <cstdint>

#include "avx2_target.h"

#if DICE_AVX2_ELEMENTS
#include <immintrin.h>
#else
#include <emmintrin.h>
#endif

// The steps are always inlined into code of their own width, so no call
// passes or returns a vector: GCC's warning that a 256-bit one goes
// differently without AVX does not apply to them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The instructions of 128-bit lanes, which every x86-64 processor has.
struct Sse2Lanes {
  using Vector = __m128i;
  static Vector Blocks(uint64_t first, uint64_t second) {
    return _mm_set_epi64x(static_cast<int64_t>(second), static_cast<int64_t>(first));
  }
  static Vector Set32(int32_t value) { return _mm_set1_epi32(value); }
  // Lanes 0 to 3 of every four 16-bit lanes (the intrinsic lists them from
  // the highest).
  static Vector Set16(int16_t lane0, int16_t lane1, int16_t lane2, int16_t lane3) {
    return _mm_set_epi16(lane3, lane2, lane1, lane0, lane3, lane2, lane1, lane0);
  }
  static Vector Set8(char value) { return _mm_set1_epi8(value); }
  static Vector MulEpu32(Vector a, Vector b) { return _mm_mul_epu32(a, b); }
  static Vector MulhiEpu16(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
  static Vector MulloEpi16(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
  static Vector Sub32(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
  static Vector Add8(Vector a, Vector b) { return _mm_add_epi8(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
  template <int Bits>
  static Vector ShiftLeft64(Vector a) {
    return _mm_slli_epi64(a, Bits);
  }
  template <int Bits>
  static Vector ShiftRight64(Vector a) {
    return _mm_srli_epi64(a, Bits);
  }
  static Vector UnpackLow16(Vector a) { return _mm_unpacklo_epi16(a, a); }
  static Vector UnpackHigh16(Vector a) { return _mm_unpackhi_epi16(a, a); }
  static Vector UnpackLow32(Vector a) { return _mm_unpacklo_epi32(a, a); }
  static Vector Pack16(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
  // The value itself, hidden from the compiler by an empty assembly
  // statement: a multiplier passed through it stays a multiplication, which
  // GCC would otherwise make into shifts and additions, three instructions
  // for one.
  static Vector Opaque(Vector a) {
    __asm__("" : "+x"(a));
    return a;
  }
  // The steps are written once, over Vector and the instructions above, and
  // included into each kind of lanes rather than made a template over them:
  // a template's code is compiled for the target of the place where it is
  // defined, so the AVX2 copy must be defined inside the AVX2 region.
#include "decimal_lane_steps.h"
};

#if DICE_AVX2_ELEMENTS
// The same instructions over 256 bits: every one of them works within each
// half as the SSE2 one does. Compiled for processors with AVX2.
DICE_AVX2_REGION_BEGIN
struct Avx2Lanes {
  using Vector = __m256i;
  static Vector Set32(int32_t value) { return _mm256_set1_epi32(value); }
  static Vector Set16(int16_t lane0, int16_t lane1, int16_t lane2, int16_t lane3) {
    return _mm256_set_epi16(lane3, lane2, lane1, lane0, lane3, lane2, lane1, lane0, lane3, lane2, lane1,
                            lane0, lane3, lane2, lane1, lane0);
  }
  static Vector Set8(char value) { return _mm256_set1_epi8(value); }
  static Vector MulEpu32(Vector a, Vector b) { return _mm256_mul_epu32(a, b); }
  static Vector MulhiEpu16(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
  static Vector MulloEpi16(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
  static Vector Sub32(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
  static Vector Add8(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
  static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
  template <int Bits>
  static Vector ShiftLeft64(Vector a) {
    return _mm256_slli_epi64(a, Bits);
  }
  template <int Bits>
  static Vector ShiftRight64(Vector a) {
    return _mm256_srli_epi64(a, Bits);
  }
  static Vector UnpackLow16(Vector a) { return _mm256_unpacklo_epi16(a, a); }
  static Vector UnpackHigh16(Vector a) { return _mm256_unpackhi_epi16(a, a); }
  static Vector UnpackLow32(Vector a) { return _mm256_unpacklo_epi32(a, a); }
  static Vector Pack16(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
  static Vector Opaque(Vector a) {
    __asm__("" : "+x"(a));
    return a;
  }
#include "decimal_lane_steps.h"  // NOLINT(readability-duplicate-include): a copy for these lanes
};
DICE_AVX2_REGION_END
#endif

}  // namespace

#pragma GCC diagnostic pop

#endif  // DICE_DECIMAL_LANES_H
