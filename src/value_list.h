#ifndef DICE_VALUE_LIST_H
#define DICE_VALUE_LIST_H

#include <cassert>
#include <cstddef>
#include <cstdint>

// A sequence of the values 1 to largest, for a largest value fixed when its
// room is taken. Each value is held as value - 1 in the fewest bits that
// hold largest - 1 (none for a one-faced die, 5 for a d20, 56 for a die of
// 2^56 faces), and from 57 bits in a whole 64-bit word, which costs at most
// an eighth more memory than those bits (a 64th for the largest die) and
// makes the packing and unpacking of a block a copy. The room for all of it
// is taken at the start, so that a list of ten billion values is never
// copied to grow, and a list too large for memory is refused before any
// work is done for it.
//
// Values are appended to a block of 64 in the list, and each full block is
// packed end to end into exactly width 64-bit words by code made for that
// width, whose shifts and masks are constants.
inline constexpr size_t kValueBlockSize = 64;
inline constexpr unsigned kMaxPackedWidth = 56;
inline constexpr unsigned kWordWidth = 64;

struct ValueList {
  uint64_t* words = nullptr;  // the room for the full blocks
  size_t wordCount = 0;
  uint64_t largest = 0;                  // the largest value it may hold
  uint64_t capacity = 0;                 // the values it has room for
  unsigned width = 0;                    // bits a value: up to kMaxPackedWidth, or kWordWidth
  uint64_t packedBlocks = 0;             // full blocks in the room
  size_t filled = 0;                     // values in the block
  uint64_t block[kValueBlockSize] = {};  // the block being filled: its values, less one
};

// The bytes of the room that a list of capacity values from 1 to
// largestValue takes (UINT64_MAX where that is more than 64 bits can
// count).
uint64_t ValueListBytes(int64_t capacity, int64_t largestValue);

// Takes room for capacity values from 1 to largestValue (at least 1) in an
// empty list. False, with the list left empty, when the kernel will not
// give the memory. Whether the run as a whole fits is asked above the list
// (run_memory.h).
bool ReserveValueList(ValueList& list, int64_t capacity, int64_t largestValue);

// Packs the list's full block into its room, and begins the next.
void PackFullBlock(ValueList& list);

// The number of values appended.
inline uint64_t ValueCount(const ValueList& list) {
  return list.packedBlocks * kValueBlockSize + list.filled;
}

// Appends count values (none if count is below 1), each the value next()
// returns, from 1 to the largest value, in turn; the list must have room,
// which is checked once a call where assertions are on (a build without a
// type, as distributions make, has them on: a check of each value would
// slow its throws).
// The values go straight into the block, in a loop of their own up to its
// end (or to the last value), and each full block is packed. next() is
// called from that one place, so that a build at -O2 inlines it there too;
// clang unrolls the loop, GCC not a loop around the draw's own.
template <typename Next>
inline void AppendValues(ValueList& list, int64_t count, Next next) {
  assert(count <= 0 || ValueCount(list) + static_cast<uint64_t>(count) <= list.capacity);
  for (int64_t left = count; left > 0;) {
    const size_t begin = list.filled;
    const size_t end = kValueBlockSize - begin <= static_cast<uint64_t>(left)
                           ? kValueBlockSize
                           : begin + static_cast<size_t>(left);
#pragma GCC unroll 4
    for (size_t i = begin; i != end; ++i) list.block[i] = static_cast<uint64_t>(next() - 1);
    left -= static_cast<int64_t>(end - begin);
    list.filled = end;
    if (end == kValueBlockSize) PackFullBlock(list);
  }
}

// Reads a list's values back in order, a block at a time.
struct ValueListReader {
  const ValueList* list;
  uint64_t nextBlock;  // counts on past the packed blocks to the one not yet packed
};

inline ValueListReader ReadValueList(const ValueList& list) { return {&list, 0}; }

// Puts the next values, less one, at values (room for kValueBlockSize), and
// returns how many: a whole block while packed ones remain, then the values
// not yet packed, then 0.
size_t ReadValueBlock(ValueListReader& reader, uint64_t* values);

// The widest values whose blocks can be read in pairs: a pair's field, of
// twice their width, fills a word.
inline constexpr unsigned kMaxPairWidth = 32;

// Puts the next values, less one, at pairs (room for kValueBlockSize / 2)
// two a field, the first in the low width bits, and returns how many values
// (as ReadValueBlock does); when that is odd, the last field holds one. For
// lists of values of up to kMaxPairWidth bits.
size_t ReadValuePairBlock(ValueListReader& reader, uint64_t* pairs);

// Gives the room back and leaves the list empty.
void ReleaseValueList(ValueList& list);

#endif  // DICE_VALUE_LIST_H
