#include "memory_room.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "file_lines.h"

namespace {

constexpr uint64_t kUnknown = UINT64_MAX;

uint64_t AddCapped(uint64_t a, uint64_t b) { return a > kUnknown - b ? kUnknown : a + b; }

// The room under a limit: limit and reclaimable less usage, none when the
// usage is past them; kUnknown (no bound) when the limit or the usage is
// not known.
uint64_t RoomUnder(uint64_t limit, uint64_t reclaimable, uint64_t usage) {
  if (limit == kUnknown || usage == kUnknown) return kUnknown;
  const uint64_t ceiling = AddCapped(limit, reclaimable);
  return ceiling > usage ? ceiling - usage : 0;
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

// The number in the file name of the folder dir; kUnknown when it cannot be
// read (or says "max", no limit). Such a file holds one number, and is read
// into a small buffer of its own: a longer number would not fit in 64 bits
// either.
uint64_t NumberInFile(int dir, const char* name) {
  const int fd = openat(dir, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kUnknown;
  char text[64];
  size_t length = 0;
  while (length < sizeof text) {
    const ssize_t got = read(fd, text + length, sizeof text - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) length = 0;  // nothing read can be trusted
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  return NumberAt(std::string_view(text, length));
}

// What the machine can give, in bytes: MemAvailable (kUnknown when it is
// not told) and SwapFree (0 when it is not).
struct MachineMemory {
  uint64_t available = kUnknown;
  uint64_t swapFree = 0;
};

MachineMemory ReadMachineMemory(const char* meminfo) {
  uint64_t available = kUnknown;
  uint64_t swapFree = kUnknown;
  FileLines lines;
  if (OpenFileLines(lines, meminfo)) {
    for (std::string_view line; NextLine(lines, line);) {
      const std::string_view name = TakeField(line, ':');
      if (name == "MemAvailable") available = NumberAt(line);
      if (name == "SwapFree") swapFree = NumberAt(line);
    }
    CloseFileLines(lines);
  }
  const auto bytes = [](uint64_t kibibytes) {
    return kibibytes > kUnknown / 1024 ? kUnknown : kibibytes * 1024;
  };
  MachineMemory machine;
  machine.available = available == kUnknown ? kUnknown : bytes(available);
  machine.swapFree = swapFree == kUnknown ? 0 : bytes(swapFree);
  return machine;
}

// The two kinds of hierarchy that bound memory, and the files of a group in
// each.
struct Hierarchy {
  bool unified;  // cgroup v2; else v1's memory controller
  const char* limit;
  const char* usage;
  const char* swapLimit;  // v2: swap alone; v1: memory and swap together
  const char* swapUsage;
  std::string_view statPrefix;  // of memory.stat's counts for the group and those below it
};
constexpr Hierarchy kUnified{true, "memory.max", "memory.current", "memory.swap.max", "memory.swap.current",
                             ""};
constexpr Hierarchy kMemoryV1{false,
                              "memory.limit_in_bytes",
                              "memory.usage_in_bytes",
                              "memory.memsw.limit_in_bytes",
                              "memory.memsw.usage_in_bytes",
                              "total_"};

// The group's file cache, which the kernel reclaims before it runs out of
// room under the limit: its active and inactive file lists (shared memory
// is not on them); 0 when they cannot be read.
uint64_t FileCache(int dir, const Hierarchy& hierarchy) {
  FileLines lines;
  if (!OpenFileLines(lines, "memory.stat", dir)) return 0;
  uint64_t cache = 0;
  for (std::string_view line; NextLine(lines, line);) {
    std::string_view name = TakeField(line, ' ');
    if (!name.starts_with(hierarchy.statPrefix)) continue;
    name.remove_prefix(hierarchy.statPrefix.size());
    const uint64_t bytes = NumberAt(line);
    if ((name == "inactive_file" || name == "active_file") && bytes != kUnknown) {
      cache = AddCapped(cache, bytes);
    }
  }
  CloseFileLines(lines);
  return cache;
}

// A mount of a hierarchy: the folder where it is mounted, and the length of
// the path of the group mounted there (the hierarchy's root, or a
// container's own group) in the group's path. Both texts are in the held
// bytes.
struct GroupMount {
  char* held = nullptr;
  const char* mountPoint = nullptr;
  size_t rootLength = 0;
};

// Undoes the mount table's escapes of the bytes that would break its lines
// (space \040, tab \011, line feed \012, backslash \134), putting text's
// bytes at out, with a terminator; returns their length.
size_t Unescape(std::string_view text, char* out) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto isOctal = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '7'; };
    if (text[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
      out[length++] =
          static_cast<char>((text[i + 1] - '0') << 6 | (text[i + 2] - '0') << 3 | (text[i + 3] - '0'));
      i += 3;
    } else {
      out[length++] = text[i];
    }
  }
  out[length] = '\0';
  return length;
}

// Whether the group mounted at root is the group at path or one above it.
// A path that climbs ("/../other", a group outside the process's cgroup
// namespace) lies under none.
bool Holds(std::string_view root, std::string_view path) {
  for (std::string_view rest = path; !rest.empty();) {
    if (TakeField(rest, '/') == "..") return false;
  }
  if (root == "/") return true;
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

// The mount of the hierarchy whose group holds the group at path, and of
// those the one with the most of the groups above it in view (the shortest
// root); none held when no mount holds it.
GroupMount FindGroupMount(const char* mountinfo, const Hierarchy& hierarchy, std::string_view path) {
  GroupMount found;
  FileLines lines;
  if (!OpenFileLines(lines, mountinfo)) return found;
  for (std::string_view line; NextLine(lines, line);) {
    // "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:15 - cgroup cgroup rw,memory"
    std::string_view rest = line;
    for (int field = 0; field < 3; ++field) TakeField(rest, ' ');
    const std::string_view root = TakeField(rest, ' ');
    const std::string_view mountPoint = TakeField(rest, ' ');
    while (!rest.empty() && TakeField(rest, ' ') != "-") {
    }
    const std::string_view type = TakeField(rest, ' ');
    TakeField(rest, ' ');  // the source
    const bool sought = hierarchy.unified ? type == "cgroup2" : type == "cgroup" && ListHolds(rest, "memory");
    if (!sought) continue;
    char* const held = static_cast<char*>(std::malloc(root.size() + mountPoint.size() + 2));
    if (held == nullptr) break;
    const size_t rootLength = Unescape(root, held);
    const std::string_view unescapedRoot(held, rootLength);
    if (Holds(unescapedRoot, path) && (found.held == nullptr || rootLength < found.rootLength)) {
      std::free(found.held);
      found = {held, held + rootLength + 1, rootLength};
      Unescape(mountPoint, held + rootLength + 1);
    } else {
      std::free(held);
    }
  }
  CloseFileLines(lines);
  return found;
}

// The least room of the levels walked so far: under their memory limits,
// and under their swap limits (v2) or memory and swap limits (v1).
struct Bounds {
  uint64_t memory = kUnknown;
  uint64_t swap = kUnknown;
};

// The room under the limits of the group at path in the hierarchy and of
// the groups above it that are mounted, with swapFree the machine's free
// swap; kUnknown where no limit binds.
uint64_t HierarchyRoom(const char* mountinfo, const Hierarchy& hierarchy, std::string_view path,
                       uint64_t swapFree) {
  const GroupMount mount = FindGroupMount(mountinfo, hierarchy, path);
  if (mount.held == nullptr) return kUnknown;
  // The path below the group mounted: "/app/web", "app/web" below "/", or
  // empty. (A root that holds the path is no longer than it.)
  std::string_view below = path;
  below.remove_prefix(mount.rootLength);
  int dir = open(mount.mountPoint, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::free(mount.held);
  // The walk goes down from the group mounted, a folder at a time, so that
  // no path is ever longer than a group's name.
  Bounds bounds;
  bool swapAccounted = false;
  while (dir >= 0) {
    const uint64_t cache = FileCache(dir, hierarchy);
    const uint64_t swapUsage = NumberInFile(dir, hierarchy.swapUsage);
    bounds.memory = std::min(bounds.memory, RoomUnder(NumberInFile(dir, hierarchy.limit), cache,
                                                      NumberInFile(dir, hierarchy.usage)));
    bounds.swap = std::min(bounds.swap, RoomUnder(NumberInFile(dir, hierarchy.swapLimit),
                                                  hierarchy.unified ? 0 : cache, swapUsage));
    while (below.starts_with('/')) below.remove_prefix(1);
    const std::string_view name = TakeField(below, '/');
    if (name.empty()) {
      // The process's own group: the kernel accounts swap to groups where
      // it shows their use of it.
      swapAccounted = swapUsage != kUnknown;
      close(dir);
      break;
    }
    // A v1 group that does not account its children's memory as its own,
    // and those above it, do not bind them.
    if (!hierarchy.unified && NumberInFile(dir, "memory.use_hierarchy") == 0) bounds = {};
    char folder[NAME_MAX + 1];
    const bool named = name.size() <= NAME_MAX && name != ".";
    if (named) {
      std::memcpy(folder, name.data(), name.size());
      folder[name.size()] = '\0';
    }
    const int next = named ? openat(dir, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    close(dir);
    dir = next;
  }
  const uint64_t swappable = !swapAccounted      ? 0
                             : hierarchy.unified ? std::min(bounds.swap, swapFree)
                                                 : swapFree;
  const uint64_t room = bounds.memory == kUnknown ? kUnknown : AddCapped(bounds.memory, swappable);
  return hierarchy.unified ? room : std::min(room, bounds.swap);
}

}  // namespace

uint64_t MemoryRoom(const MemorySources& sources) {
  const MachineMemory machine = ReadMachineMemory(sources.meminfo);
  uint64_t room = machine.available == kUnknown ? kUnknown : AddCapped(machine.available, machine.swapFree);
  FileLines lines;
  if (!OpenFileLines(lines, sources.cgroup)) return room;
  // Each line names a hierarchy, its controllers and the process's group in
  // it: "0::/user.slice" (v2), "4:memory:/docker/1a2b" (v1).
  for (std::string_view line; NextLine(lines, line);) {
    const std::string_view id = TakeField(line, ':');
    const std::string_view controllers = TakeField(line, ':');
    if (id == "0" && controllers.empty()) {
      room = std::min(room, HierarchyRoom(sources.mountinfo, kUnified, line, machine.swapFree));
    } else if (ListHolds(controllers, "memory")) {
      room = std::min(room, HierarchyRoom(sources.mountinfo, kMemoryV1, line, machine.swapFree));
    }
  }
  CloseFileLines(lines);
  return room;
}
