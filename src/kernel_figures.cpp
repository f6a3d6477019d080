#include "kernel_figures.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

uint64_t AddCapped(uint64_t a, uint64_t b) { return a > kUnknown - b ? kUnknown : a + b; }

uint64_t KibibytesInBytes(uint64_t kibibytes) {
  return kibibytes > kUnknown / 1024 ? kUnknown : kibibytes * 1024;
}

// A loop of its own rather than find(): GCC 12, optimising across files for
// 32-bit machines, took find()'s search of a field after the first for one
// of SIZE_MAX bytes, and warned.
std::string_view TakeField(std::string_view& text, char separator) {
  size_t end = 0;
  while (end < text.size() && text[end] != separator) ++end;
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end < text.size() ? end + 1 : end);
  return field;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TakeWord(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

bool ListHolds(std::string_view list, std::string_view item) {
  while (!list.empty()) {
    if (TakeField(list, ',') == item) return true;
  }
  return false;
}

uint64_t NumberAt(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return kUnknown;
  uint64_t number = 0;
  for (; !text.empty() && text.front() >= '0' && text.front() <= '9'; text.remove_prefix(1)) {
    const auto digit = static_cast<uint64_t>(text.front() - '0');
    if (number > (kUnknown - 1 - digit) / 10) return kUnknown;
    number = number * 10 + digit;
  }
  return number;
}

// Such a file holds one number, and is read to its end, however many
// leading zeros the number has; one of more than a page is not such a file.
// It may arrive in more than one read; a failed read leaves nothing that
// can be trusted.
uint64_t NumberInFile(int dir, const char* name) {
  const int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kUnknown;
  char text[kMaxNumberFile + 1];  // a byte more tells a longer file
  size_t length = 0;
  ssize_t got = 1;
  while (length < sizeof text && got != 0) {
    got = read(fd, text + length, sizeof text - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  if (got < 0 || length > kMaxNumberFile) return kUnknown;
  return NumberAt(std::string_view(text, length));
}
