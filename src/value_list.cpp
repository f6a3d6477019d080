#include "value_list.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cerrno>
#include <utility>

namespace {

// Lists from 4 MiB to 128 MiB ask the kernel for transparent huge pages,
// which take the least time to fault in there; above, huge pages took more
// in the slowest runs, and a larger list is faulted in by one call instead
// (Populated). The measurements are in docs/performance.md.
constexpr uint64_t kHugePagesFrom = uint64_t{4} << 20;
constexpr uint64_t kHugePagesUpTo = uint64_t{128} << 20;

// Faults in the pages of a larger list in one call, as the kernel can do
// where it knows the advice (5.14 on): a page at a time, as the throws
// would fault them, costs more. False where the kernel has not the memory
// for them: a run that begins is never cut short by a list that cannot be
// filled. Where it does not know the advice, the throws fault them in.
bool Populated(void* room, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  return madvise(room, bytes, MADV_POPULATE_WRITE) == 0 || errno == EINVAL;
#else
  return true;
#endif
}

// The bits a value from 1 to largest takes in a list: the bits of
// largest - 1, or a whole word from 57 bits.
unsigned WidthOf(uint64_t largest) {
  const auto bits = static_cast<unsigned>(std::bit_width(largest - 1));
  return bits > kMaxPackedWidth ? kWordWidth : bits;
}

// The words of the room for capacity values of width bits: those of the
// full blocks, as the last, partial block stays in the list.
uint64_t WordsOf(int64_t capacity, unsigned width) {
  return capacity <= 0 ? 0 : static_cast<uint64_t>(capacity) / kValueBlockSize * width;
}

// Packs a block of values of Width bits into Width words, the first value in
// the lowest bits of the first word. The loop is unrolled, so that every
// shift is a constant and each word is built in a register.
template <unsigned Width>
void PackBlock(const uint64_t* values, uint64_t* words) {
  uint64_t word = 0;
#pragma GCC unroll 64
  for (unsigned i = 0; i < kValueBlockSize; ++i) {
    const unsigned offset = i * Width % 64;
    word |= values[i] << offset;
    if (offset + Width >= 64) {
      *words++ = word;
      // The bits that did not fit begin the next word: none when the value
      // ended the word exactly, as no value has bits above its width. Two
      // shifts, as one of 64 (at width 0) is undefined.
      word = offset + Width == 64 ? 0 : (values[i] >> 1) >> (63 - offset);
    }
  }
}

// The 64 bits from bit shift of the 128 of high and low, 0 < shift < 64: one
// double shift. GCC makes that instruction only of a 128-bit shift, clang
// better of the two plain ones.
[[gnu::always_inline]] inline uint64_t BitsAcross(uint64_t high, uint64_t low, unsigned shift) {
#if defined(__SIZEOF_INT128__) && !defined(__clang__)
  __extension__ using Uint128 = unsigned __int128;
  return static_cast<uint64_t>((static_cast<Uint128>(high) << 64 | low) >> shift);
#else
  return low >> shift | high << (64 - shift);
#endif
}

// Unpacks the Fields fields of Width bits of a block: its values, or, with
// twice their width, their pairs.
template <unsigned Width, unsigned Fields = kValueBlockSize>
void UnpackBlock(const uint64_t* words, uint64_t* values) {
  if constexpr (Width == 0) {
    std::fill(values, values + Fields, 0);  // and no words to read
  } else {
    constexpr uint64_t kMask = UINT64_MAX >> (64 - Width);
#pragma GCC unroll 64
    for (unsigned i = 0; i < Fields; ++i) {
      const unsigned bit = i * Width;
      const uint64_t value = bit % 64 + Width > 64
                                 ? BitsAcross(words[bit / 64 + 1], words[bit / 64], bit % 64)
                                 : words[bit / 64] >> (bit % 64);
      values[i] = value & kMask;
    }
  }
}

// The instances make.template operator()<Width>() for the widths from 0 to
// Count - 1, as a table indexed by the width: those of a function template
// over the width, each the code made for one width, and a function of its
// own, small enough for the compiler to keep its values in registers
// (inlined together into one function, GCC spilled them).
template <typename Make, unsigned... Widths>
constexpr auto TableOfWidths(Make make, std::integer_sequence<unsigned, Widths...> /*widths*/) {
  return std::to_array({make.template operator()<Widths>()...});
}
template <unsigned Count, typename Make>
constexpr auto TableByWidth(Make make) {
  return TableOfWidths(make, std::make_integer_sequence<unsigned, Count>{});
}

// The unpacking of a block of values of each width, and of a block of
// pairs of values of each width that can be read in pairs.
using BlockUnpacker = void (*)(const uint64_t* words, uint64_t* fields);
constexpr std::array<BlockUnpacker, kMaxPackedWidth + 1> kValueUnpackers =
    TableByWidth<kMaxPackedWidth + 1>([]<unsigned Width>() { return &UnpackBlock<Width>; });
constexpr std::array<BlockUnpacker, kMaxPairWidth + 1> kPairUnpackers = TableByWidth<kMaxPairWidth + 1>(
    []<unsigned Width>() { return &UnpackBlock<2 * Width, kValueBlockSize / 2>; });

// The packing of a block of values of each width.
using BlockPacker = void (*)(const uint64_t* values, uint64_t* words);
constexpr std::array<BlockPacker, kMaxPackedWidth + 1> kBlockPackers =
    TableByWidth<kMaxPackedWidth + 1>([]<unsigned Width>() { return &PackBlock<Width>; });

}  // namespace

uint64_t ValueListBytes(int64_t capacity, int64_t largestValue) {
  const uint64_t words = WordsOf(capacity, WidthOf(static_cast<uint64_t>(largestValue)));
  return words > UINT64_MAX / sizeof(uint64_t) ? UINT64_MAX : words * sizeof(uint64_t);
}

bool ReserveValueList(ValueList& list, int64_t capacity, int64_t largestValue) {
  assert(list.words == nullptr && (capacity <= 0 || largestValue >= 1));
  list = {};
  if (capacity <= 0) return true;
  list.largest = static_cast<uint64_t>(largestValue);
  list.capacity = static_cast<uint64_t>(capacity);
  list.width = WidthOf(list.largest);
  const uint64_t words = WordsOf(capacity, list.width);
  if (words == 0) return true;
  if (words > SIZE_MAX / sizeof(uint64_t)) return false;
  const size_t bytes = static_cast<size_t>(words) * sizeof(uint64_t);
  // Anonymous memory straight from the kernel, so that a request beyond
  // what the machine can hold fails here rather than during the throws.
  void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  if (bytes >= kHugePagesFrom && bytes <= kHugePagesUpTo) madvise(room, bytes, MADV_HUGEPAGE);
  if (bytes > kHugePagesUpTo && !Populated(room, bytes)) {
    munmap(room, bytes);
    return false;
  }
  list.words = static_cast<uint64_t*>(room);
  list.wordCount = static_cast<size_t>(words);
  return true;
}

void PackFullBlock(ValueList& list) {
  uint64_t* const words = list.words + list.packedBlocks * list.width;
  if (list.width == kWordWidth) {
    std::copy(list.block, list.block + kValueBlockSize, words);
  } else {
    kBlockPackers[list.width](list.block, words);
  }
  ++list.packedBlocks;
  list.filled = 0;
}

namespace {

// The reader's next block: a packed one (its words), the values not yet
// packed, or, past them, nothing (a count of 0).
struct NextBlock {
  bool packed;
  const uint64_t* words;
  size_t count;
};

NextBlock TakeNextBlock(ValueListReader& reader) {
  const ValueList& list = *reader.list;
  const uint64_t block = reader.nextBlock++;
  if (block < list.packedBlocks) return {true, list.words + block * list.width, kValueBlockSize};
  return {false, nullptr, block == list.packedBlocks ? list.filled : 0};
}

}  // namespace

size_t ReadValueBlock(ValueListReader& reader, uint64_t* values) {
  const NextBlock next = TakeNextBlock(reader);
  const ValueList& list = *reader.list;
  if (next.packed && list.width == kWordWidth) {
    std::copy(next.words, next.words + kValueBlockSize, values);
  } else if (next.packed) {
    kValueUnpackers[list.width](next.words, values);
  } else {
    std::copy(list.block, list.block + next.count, values);
  }
  return next.count;
}

size_t ReadValuePairBlock(ValueListReader& reader, uint64_t* pairs) {
  const NextBlock next = TakeNextBlock(reader);
  const ValueList& list = *reader.list;
  assert(list.width <= kMaxPairWidth);
  if (next.packed) {
    // 64 values of width bits are 32 fields of twice that width, each the
    // pair of two values in the order in which they were packed.
    kPairUnpackers[list.width](next.words, pairs);
    return next.count;
  }
  for (size_t i = 0; i < next.count; i += 2) {
    pairs[i / 2] = list.block[i] | (i + 1 < next.count ? list.block[i + 1] << list.width : 0);
  }
  return next.count;
}

void ReleaseValueList(ValueList& list) {
  if (list.words != nullptr) munmap(list.words, list.wordCount * sizeof(uint64_t));
  list = {};
}
