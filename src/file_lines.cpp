#include "file_lines.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Enough for any line of the kernel's figures at once; a mount table's
// longest lines, with escaped paths, take a doubling or two. Doubled, it
// reaches kMaxLineLength exactly.
constexpr size_t kFirstCapacity = 4096;
static_assert(kMaxLineLength % kFirstCapacity == 0 && std::has_single_bit(kMaxLineLength / kFirstCapacity));

enum class Read { kMore, kEnd, kFailed };

// Reads more of the file after what is held, first moving the line begun to
// the front of the buffer and, where it fills the buffer, doubling it, up
// to kMaxLineLength.
Read ReadMore(FileLines& lines) {
  const size_t held = lines.end - lines.start;
  if (held > 0) std::memmove(lines.buffer, lines.buffer + lines.start, held);
  lines.start = 0;
  lines.end = held;
  if (held == lines.capacity) {
    if (lines.capacity == kMaxLineLength) return Read::kFailed;
    const size_t capacity = lines.capacity == 0 ? kFirstCapacity : 2 * lines.capacity;
    char* const grown = static_cast<char*>(std::realloc(lines.buffer, capacity));
    if (grown == nullptr) return Read::kFailed;
    lines.buffer = grown;
    lines.capacity = capacity;
  }
  while (true) {
    const ssize_t got = read(lines.fd, lines.buffer + lines.end, lines.capacity - lines.end);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Read::kFailed;
    if (got == 0) return Read::kEnd;
    lines.end += static_cast<size_t>(got);
    return Read::kMore;
  }
}

}  // namespace

bool OpenFileLines(FileLines& lines, const char* path, int dir) {
  lines = {};
  lines.fd = openat(dir, path, O_RDONLY | O_CLOEXEC);
  return lines.fd >= 0;
}

bool NextLine(FileLines& lines, std::string_view& line) {
  // Each byte is searched for the line feed once, however many reads a long
  // line takes: only the bytes after those already searched.
  size_t searched = 0;
  while (true) {
    const char* const from = lines.buffer + lines.start;
    const size_t held = lines.end - lines.start;
    const void* const feed = held == searched ? nullptr : std::memchr(from + searched, '\n', held - searched);
    if (feed != nullptr) {
      const auto length = static_cast<size_t>(static_cast<const char*>(feed) - from);
      line = {from, length};
      lines.start += length + 1;
      return true;
    }
    searched = held;
    const Read read = ReadMore(lines);
    if (read == Read::kMore) continue;
    // At the end of the file what is held is the last line, without its
    // line feed; after a failure it may be cut short, and is dropped.
    if (read == Read::kFailed) {
      lines.failed = true;
      return false;
    }
    if (lines.end == lines.start) return false;
    line = {lines.buffer + lines.start, lines.end - lines.start};
    lines.start = lines.end;
    return true;
  }
}

void CloseFileLines(FileLines& lines) {
  if (lines.fd >= 0) close(lines.fd);
  std::free(lines.buffer);
  lines = {};
}
