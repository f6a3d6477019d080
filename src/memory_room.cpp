#include "memory_room.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

constexpr uint64_t kUnknown = UINT64_MAX;

// Big enough for the mount table of a busy container; the figures sought
// are never far into the other files.
char fileText[size_t{1} << 16];

// The text of the file at path, as much as fits; empty when it cannot be
// read.
std::string_view ReadText(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  size_t length = 0;
  while (length < sizeof fileText) {
    const ssize_t got = read(fd, fileText + length, sizeof fileText - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  return {fileText, length};
}

// Takes the text up to the next separator (or to the end) off text.
std::string_view TakeField(std::string_view& text, char separator) {
  const size_t end = std::min(text.find(separator), text.size());
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return field;
}

// Whether the comma-separated list holds item.
bool ListHolds(std::string_view list, std::string_view item) {
  while (!list.empty()) {
    if (TakeField(list, ',') == item) return true;
  }
  return false;
}

// The decimal number at the start of text, after any spaces; kUnknown when
// there is none or it does not fit.
uint64_t NumberAt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return kUnknown;
  uint64_t number = 0;
  for (; !text.empty() && text.front() >= '0' && text.front() <= '9'; text.remove_prefix(1)) {
    const auto digit = static_cast<uint64_t>(text.front() - '0');
    if (number > (kUnknown - 1 - digit) / 10) return kUnknown;
    number = number * 10 + digit;
  }
  return number;
}

// The number in the file at path; kUnknown when it cannot be read (or
// says "max", no limit).
uint64_t NumberInFile(const char* path) { return NumberAt(ReadText(path)); }

// MemAvailable and SwapFree together, in bytes.
uint64_t AvailableMemory(const char* meminfo) {
  uint64_t available = kUnknown;
  uint64_t swapFree = 0;
  for (std::string_view text = ReadText(meminfo); !text.empty();) {
    std::string_view line = TakeField(text, '\n');
    const std::string_view name = TakeField(line, ':');
    if (name == "MemAvailable") available = NumberAt(line);
    if (name == "SwapFree") swapFree = NumberAt(line);
  }
  if (available == kUnknown || swapFree == kUnknown) return available;
  const uint64_t kibibytes = available + swapFree;
  return kibibytes > kUnknown / 1024 ? kUnknown : kibibytes * 1024;
}

// A mounted control-group hierarchy: where it is mounted, and which of its
// groups is mounted there.
struct Hierarchy {
  char mountPoint[256] = {};
  char root[256] = {};
};

// Copies text into a buffer of size bytes, with a terminator; false when it
// does not fit.
bool CopyText(std::string_view text, char* buffer, size_t size) {
  if (text.size() >= size) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

// The mounts of the cgroup v2 hierarchy and of the v1 hierarchy that holds
// the memory controller, from the mount table; those not mounted stay empty.
void FindHierarchies(const char* mountinfo, Hierarchy& unified, Hierarchy& memory) {
  for (std::string_view text = ReadText(mountinfo); !text.empty();) {
    // "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory"
    std::string_view line = TakeField(text, '\n');
    for (int field = 0; field < 3; ++field) TakeField(line, ' ');
    const std::string_view root = TakeField(line, ' ');
    const std::string_view mountPoint = TakeField(line, ' ');
    while (!line.empty() && TakeField(line, ' ') != "-") {
    }
    const std::string_view type = TakeField(line, ' ');
    TakeField(line, ' ');  // the source
    Hierarchy* found = nullptr;
    if (type == "cgroup2") found = &unified;
    if (type == "cgroup" && ListHolds(line, "memory")) found = &memory;
    if (found != nullptr && found->mountPoint[0] == '\0' && CopyText(root, found->root, sizeof found->root)) {
      CopyText(mountPoint, found->mountPoint, sizeof found->mountPoint);
    }
  }
}

// The room left under the limits of a group (its path in the hierarchy) and
// of the groups above it, down to the group mounted; kUnknown where no
// limit is read.
uint64_t GroupRoom(const Hierarchy& hierarchy, std::string_view group, std::string_view limitFile,
                   std::string_view usageFile) {
  // The group mounted is the hierarchy's root, or one below it (a
  // container's own): the path goes on from there.
  const std::string_view root = hierarchy.root;
  if (hierarchy.mountPoint[0] == '\0') return kUnknown;
  if (root != "/") {
    if (group.substr(0, root.size()) != root || (group.size() > root.size() && group[root.size()] != '/')) {
      return kUnknown;
    }
    group.remove_prefix(root.size());
  }
  char path[4096];
  const size_t mountLength = std::strlen(hierarchy.mountPoint);
  uint64_t room = kUnknown;
  while (true) {
    while (!group.empty() && group.back() == '/') group.remove_suffix(1);
    const size_t groupEnd = mountLength + group.size();
    if (groupEnd + 1 + std::max(limitFile.size(), usageFile.size()) >= sizeof path) return room;
    std::memcpy(path, hierarchy.mountPoint, mountLength);
    std::memcpy(path + mountLength, group.data(), group.size());
    path[groupEnd] = '/';
    const auto fileAt = [&](std::string_view file) {
      std::memcpy(path + groupEnd + 1, file.data(), file.size());
      path[groupEnd + 1 + file.size()] = '\0';
      return NumberInFile(path);
    };
    const uint64_t limit = fileAt(limitFile);
    const uint64_t usage = fileAt(usageFile);
    if (limit != kUnknown && usage != kUnknown) room = std::min(room, limit > usage ? limit - usage : 0);
    if (group.empty()) return room;
    const size_t parentEnd = group.rfind('/');
    group = group.substr(0, parentEnd == std::string_view::npos ? 0 : parentEnd);
  }
}

}  // namespace

uint64_t MemoryRoom(const MemorySources& sources) {
  uint64_t room = AvailableMemory(sources.meminfo);
  Hierarchy unified;
  Hierarchy memory;
  FindHierarchies(sources.mountinfo, unified, memory);
  // Each line names a hierarchy, its controllers and the process's group in
  // it: "0::/user.slice" (v2), "4:memory:/docker/1a2b" (v1).
  char groups[4096];
  const std::string_view text = ReadText(sources.cgroup);
  if (!CopyText(text, groups, sizeof groups)) return room;
  for (std::string_view rest = groups; !rest.empty();) {
    std::string_view line = TakeField(rest, '\n');
    const std::string_view id = TakeField(line, ':');
    const std::string_view controllers = TakeField(line, ':');
    if (id == "0" && controllers.empty()) {
      room = std::min(room, GroupRoom(unified, line, "memory.max", "memory.current"));
    } else if (ListHolds(controllers, "memory")) {
      room = std::min(room, GroupRoom(memory, line, "memory.limit_in_bytes", "memory.usage_in_bytes"));
    }
  }
  return room;
}
