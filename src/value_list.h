#ifndef DICE_VALUE_LIST_H
#define DICE_VALUE_LIST_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "memory_room.h"

// A sequence of the values 1 to largest, for a largest value fixed when its
// room is taken. Each value is held as value - 1 in the fewest bits that
// hold largest - 1 (none for a one-faced die, 5 for a d20, 63 for the
// largest die). The room for all of it is taken at the start, so that a list
// of ten billion values is never copied to grow, and a list too large for
// memory is refused before any work is done for it.
//
// Values are appended to a block of 64, and each full block is packed end to
// end into exactly width 64-bit words by code made for that width, whose
// shifts and masks are constants: an append is a store and a count, and the
// bit packing costs about a cycle a value.
inline constexpr size_t kValueBlockSize = 64;
inline constexpr unsigned kMaxValueWidth = 63;

struct ValueList {
  uint64_t* words = nullptr;  // the room for the full blocks
  size_t wordCount = 0;
  uint64_t largest = 0;       // the largest value it may hold
  unsigned width = 0;         // bits a value
  uint64_t packedBlocks = 0;  // full blocks in the room
  size_t filled = 0;          // values in the block
};

// The block of the list being filled: its values not yet packed, less one.
// A run fills one list, that of its throws, and the block lies apart from
// it, so that the compiler sees that neither the stores of the values nor
// their packing reach the list's own fields, and keeps those in registers
// while the throws are made.
extern uint64_t pendingValues[kValueBlockSize];

// Takes room for capacity values from 1 to largestValue (at least 1) in an
// empty list. False, with the list left empty, when the memory cannot be
// had: when the kernel will not map it, or when a list of a mebibyte or
// more, with what the run needs beside it, is larger than the memory room
// that the sources tell of.
bool ReserveValueList(ValueList& list, int64_t capacity, int64_t largestValue,
                      const MemorySources& sources = {});

// Packs the full block, of values of width bits, into the width words at
// words. GCC inlines the packing of every width into the loop of the
// throws, whose values it keeps in registers around it; clang keeps them
// there only across a call that saves every register it uses (preserve_most,
// on x86-64), so there each width's packing is a function of its own,
// which saves just the few it needs, reached through a table.
#if defined(__clang__) && defined(__x86_64__)
typedef void (*BlockPacker)(uint64_t* words) __attribute__((preserve_most));
extern const std::array<BlockPacker, kMaxValueWidth + 1> kBlockPackers;
inline void PackValueBlock(uint64_t* words, unsigned width) { kBlockPackers[width](words); }
#else
void PackValueBlock(uint64_t* words, unsigned width);
#endif

// Appends value, from 1 to the largest value; the list must have room.
inline void AppendValue(ValueList& list, int64_t value) {
  pendingValues[list.filled] = static_cast<uint64_t>(value - 1);
  if (++list.filled == kValueBlockSize) [[unlikely]] {
    PackValueBlock(list.words + list.packedBlocks * list.width, list.width);
    ++list.packedBlocks;
    list.filled = 0;
  }
}

// The number of values appended.
inline uint64_t ValueCount(const ValueList& list) {
  return list.packedBlocks * kValueBlockSize + list.filled;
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

// The widest values that can be read in pairs.
inline constexpr unsigned kMaxPairedWidth = 6;

// Whether the list's values can be read in pairs: those of up to
// kMaxPairedWidth bits, whose pairs fit a table of their texts.
inline bool CanReadInPairs(const ValueList& list) { return list.width <= kMaxPairedWidth; }

// Puts the next values, less one, at pairs (room for kValueBlockSize / 2)
// two a field, the first in the low width bits, and returns how many values
// (as ReadValueBlock does); when that is odd, the last field holds one. For
// lists that can be read in pairs.
size_t ReadValuePairBlock(ValueListReader& reader, uint64_t* pairs);

// Gives the room back and leaves the list empty.
void ReleaseValueList(ValueList& list);

#endif  // DICE_VALUE_LIST_H
