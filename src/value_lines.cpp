#include "value_lines.h"

#include <cstdint>
#include <string_view>

#include "decimal_writer.h"
#include "output.h"

namespace {

// The piece size of a long list line: large enough that its system calls
// cost nothing beside the formatting, and a small fixed cost beside a list
// that needs pieces at all.
constexpr size_t kPieceSize = size_t{1} << 20;
char piece[kPieceSize];

// Writes count values less one from values at out, returns the end.
char* WriteElements(const uint64_t* values, size_t count, char* out) {
  for (size_t i = 0; i < count; ++i) out += FormatDecimalAndSpace(values[i] + 1, out);
  return out;
}

}  // namespace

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
  for (size_t count = 0; (count = ReadValueBlock(reader, values)) != 0;) {
    if (out >= flushMark) {
      WriteOutput(std::string_view(piece, static_cast<size_t>(out - piece)));
      out = piece;
    }
    out = WriteElements(values, count, out);
  }
  // The last element's space, if any, becomes the closing bracket.
  if (ValueCount(list) != 0) --out;
  *out++ = ']';
  *out++ = '\n';
  WriteOutput(std::string_view(piece, static_cast<size_t>(out - piece)));
}
