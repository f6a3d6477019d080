#include "value_lines.h"

#include <string_view>

#include "integer_text.h"
#include "output.h"

namespace {

// The piece size of a long list line: large enough that the system calls
// cost nothing beside the formatting, small enough to stay in cache.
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
  // Room for one value with its separator, and for the closing "]\n".
  constexpr size_t kFlushMark = kPieceSize - (kMaxDecimalLength + 2);
  size_t used = 0;
  piece[used++] = '[';
  for (size_t i = 0; i < list.size; ++i) {
    if (i != 0) piece[used++] = ' ';
    used += FormatDecimal(list.values[i], piece + used);
    if (used >= kFlushMark) {
      WriteOutput(std::string_view(piece, used));
      used = 0;
    }
  }
  piece[used++] = ']';
  piece[used++] = '\n';
  WriteOutput(std::string_view(piece, used));
}
