#include "line_writer.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "element_writers.h"
#include "output.h"

namespace {

// The piece size of a long list line: large enough that its system calls
// cost nothing beside the formatting, and a small fixed cost beside a list
// that needs pieces at all.
constexpr size_t kPieceSize = size_t{1} << 20;
char piece[kPieceSize + kElementSlack];

// The values of a narrow list (up to 6 bits, so at most 64, of two digits)
// go out two at a time, from the texts of every pair of them: one load and
// one eight-byte copy write two elements. The texts are made from the
// element writer's, for the list's width, when the list is long enough to
// repay the making.
constexpr unsigned kMaxPairedWidth = 6;

struct PairText {
  char text[7];  // two elements: digits and a space each
  uint8_t length;
};

PairText pairTexts[size_t{1} << (2 * kMaxPairedWidth)];
static_assert(kMaxPairedWidth <= kMaxPairWidth, "the list reads such values in pairs");

// The entries of pairTexts for values of width bits.
uint64_t PairCount(unsigned width) { return uint64_t{1} << (2 * width); }

// Fills pairTexts for values of width bits: the entry of the values less
// one, first | second << width, holds their text.
void MakePairTexts(unsigned width) {
  const uint64_t values = uint64_t{1} << width;
  for (uint64_t first = 0; first < values; ++first) {
    for (uint64_t second = 0; second < values; ++second) {
      char text[2 * (kMaxDecimalLength + 1)];
      size_t length = FormatDecimalAndSpace(first + 1, text);
      length += FormatDecimalAndSpace(second + 1, text + length);
      PairText& pair = pairTexts[first | second << width];
      std::memcpy(pair.text, text, sizeof pair.text);
      pair.length = static_cast<uint8_t>(length);
    }
  }
}

// Writes count values less one, paired in fields as ReadValuePairBlock
// gives them, at out; returns the end.
char* WriteElementPairs(const uint64_t* pairs, size_t count, char* out) {
  for (size_t i = 0; i < count / 2; ++i) {
    const PairText& pair = pairTexts[pairs[i]];
    std::memcpy(out, &pair, sizeof pair);
    out += pair.length;
  }
  return count % 2 == 0 ? out : WriteElements(pairs + count / 2, 1, out);
}

}  // namespace

size_t ListLineMemory() { return sizeof piece + sizeof pairTexts; }

void WriteValueLine(int64_t value) {
  char line[kMaxDecimalLength + 1];
  const size_t length = FormatDecimal(value, line);
  line[length] = '\n';
  WriteOutput(std::string_view(line, length + 1));
}

void WriteValueListLine(const ValueList& list) {
  // Below the mark there is room for one more block of elements and the
  // "]\n" that may follow it. A piece goes out only when another block is
  // due, so the last element's space is still at hand.
  char* const flushMark = piece + kPieceSize - (kValueBlockSize * (kMaxDecimalLength + 1) + 2);
  char* out = piece;
  *out++ = '[';
  ValueListReader reader = ReadValueList(list);
  uint64_t values[kValueBlockSize];
  const bool inPairs = list.width <= kMaxPairedWidth && ValueCount(list) >= PairCount(list.width);
  if (inPairs) MakePairTexts(list.width);
  const ElementWriter writeElements = ElementWriterFor(list.largest);
  for (size_t count = 0;
       (count = inPairs ? ReadValuePairBlock(reader, values) : ReadValueBlock(reader, values)) != 0;) {
    if (out >= flushMark) {
      WriteOutput(std::string_view(piece, static_cast<size_t>(out - piece)));
      out = piece;
    }
    out = inPairs ? WriteElementPairs(values, count, out) : writeElements(values, count, out);
  }
  // The last element's space, if any, becomes the closing bracket.
  if (ValueCount(list) != 0) --out;
  *out++ = ']';
  *out++ = '\n';
  WriteOutput(std::string_view(piece, static_cast<size_t>(out - piece)));
}
