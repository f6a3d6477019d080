#include "value_lines.h"

#include <string_view>

#include "decimal_writer.h"
#include "output.h"

namespace {

// The piece size of a long list line: large enough that its system calls
// cost nothing beside the formatting, and a small fixed cost beside a list
// that needs pieces at all.
constexpr size_t kPieceSize = size_t{1} << 20;
char piece[kPieceSize];

}  // namespace

void WriteValueLine(int64_t value) {
  char line[kMaxDecimalLength + 1];
  const size_t length = FormatDecimal(value, line);
  line[length] = '\n';
  WriteOutput(std::string_view(line, length + 1));
}

void WriteValueListLine(const ValueList& list) {
  // Below the mark there is room for one more element and the "]\n" that
  // may follow it. A piece goes out only when another element is due, so
  // the last element's space is still at hand.
  constexpr size_t kFlushMark = kPieceSize - (kMaxDecimalLength + 2);
  size_t used = 0;
  piece[used++] = '[';
  for (const int64_t* value = list.begin; value != list.end; ++value) {
    if (used >= kFlushMark) {
      WriteOutput(std::string_view(piece, used));
      used = 0;
    }
    used += FormatDecimalAndSpace(*value, piece + used);
  }
  // The last element's space, if any, becomes the closing bracket.
  if (list.begin != list.end) --used;
  piece[used++] = ']';
  piece[used++] = '\n';
  WriteOutput(std::string_view(piece, used));
}
