#include "control_groups.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "file_lines.h"
#include "kernel_figures.h"

namespace {

// The room under a limit: limit and reclaimable less usage, none when the
// usage is past them; kUnknown (no bound) when the limit is not known. A
// usage that cannot be read is none, and so is the reclaimable part of it:
// the room is never more than the limit.
uint64_t RoomUnder(uint64_t limit, uint64_t reclaimable, uint64_t usage) {
  if (limit == kUnknown) return kUnknown;
  if (usage == kUnknown) return limit;
  const uint64_t ceiling = AddCapped(limit, reclaimable);
  return ceiling > usage ? ceiling - usage : 0;
}

// The two kinds of hierarchy that bound memory, and the files of a group in
// each.
struct Hierarchy {
  bool unified;  // cgroup v2; else v1's memory controller
  const char* limit;
  const char* high;  // v2's throttling limit; none in v1
  const char* usage;
  const char* swapLimit;  // v2: swap alone; v1: memory and swap together
  const char* swapUsage;
  const char* swappiness;       // v1's own for the group; v2 takes vm.swappiness
  std::string_view statPrefix;  // of memory.stat's counts for the group and those below it
};
constexpr Hierarchy kUnified{
    true, "memory.max", "memory.high", "memory.current", "memory.swap.max", "memory.swap.current", nullptr,
    ""};
constexpr Hierarchy kMemoryV1{false,
                              "memory.limit_in_bytes",
                              nullptr,
                              "memory.usage_in_bytes",
                              "memory.memsw.limit_in_bytes",
                              "memory.memsw.usage_in_bytes",
                              "memory.swappiness",
                              "total_"};

// What a group's memory.stat tells: its file cache, which the kernel
// reclaims before it runs out of room under the limit (its active and
// inactive file lists; shared memory is not on them), and in v1 the limits
// of the groups above it that bind it, which a container whose own group is
// the root it sees cannot read otherwise.
struct GroupStat {
  uint64_t cache = 0;
  uint64_t hierarchicalLimit = kUnknown;
  uint64_t hierarchicalSwapLimit = kUnknown;
};

GroupStat ReadGroupStat(int dir, const Hierarchy& hierarchy) {
  GroupStat stat;
  FileLines lines;
  if (!OpenFileLines(lines, "memory.stat", dir)) return stat;
  for (std::string_view line; NextLine(lines, line);) {
    std::string_view name = TakeField(line, ' ');
    const uint64_t bytes = NumberAt(line);
    if (bytes == kUnknown) continue;
    if (!hierarchy.unified && name == "hierarchical_memory_limit") stat.hierarchicalLimit = bytes;
    if (!hierarchy.unified && name == "hierarchical_memsw_limit") stat.hierarchicalSwapLimit = bytes;
    if (!name.starts_with(hierarchy.statPrefix)) continue;
    name.remove_prefix(hierarchy.statPrefix.size());
    if (name == "inactive_file" || name == "active_file") stat.cache = AddCapped(stat.cache, bytes);
  }
  CloseFileLines(lines);
  return stat;
}

// The mounts of a hierarchy that hold the process's group weighed at the
// most: a host has one or two.
constexpr size_t kMaxCandidates = 8;

// A mount of a hierarchy that holds the process's group: its mount point as
// the table writes it (to see whether a later mount covers it), the folder
// where it is mounted, and the length of the path of the group mounted
// there (the hierarchy's root, or a container's own group) in the group's
// path. The texts are in the held bytes.
struct GroupMount {
  char* held = nullptr;
  std::string_view writtenMountPoint;
  const char* mountPoint = nullptr;
  size_t rootLength = 0;
  bool covered = false;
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

// The mount of the hierarchy whose group holds the group at path, which no
// later mount at the same mount point covers, and of those the one with the
// most of the groups above it in view (the shortest root); none held when
// no mount holds it.
GroupMount FindGroupMount(const char* mountinfo, const Hierarchy& hierarchy, std::string_view path) {
  GroupMount candidates[kMaxCandidates];
  size_t count = 0;
  FileLines lines;
  if (OpenFileLines(lines, mountinfo)) {
    for (std::string_view line; NextLine(lines, line);) {
      // "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:15 - cgroup cgroup rw,memory"
      std::string_view rest = line;
      for (int field = 0; field < 3; ++field) TakeField(rest, ' ');
      const std::string_view root = TakeField(rest, ' ');
      const std::string_view mountPoint = TakeField(rest, ' ');
      // A later mount at the same place covers those before it.
      for (size_t i = 0; i < count; ++i) {
        candidates[i].covered |= candidates[i].writtenMountPoint == mountPoint;
      }
      while (!rest.empty() && TakeField(rest, ' ') != "-") {
      }
      const std::string_view type = TakeField(rest, ' ');
      TakeField(rest, ' ');  // the source
      const bool sought =
          hierarchy.unified ? type == "cgroup2" : type == "cgroup" && ListHolds(rest, "memory");
      if (!sought || count == kMaxCandidates) continue;
      const size_t size = mountPoint.size() + root.size() + mountPoint.size() + 2;
      char* const held = static_cast<char*>(std::malloc(size));
      if (held == nullptr) break;
      std::memcpy(held, mountPoint.data(), mountPoint.size());
      char* const unescapedRoot = held + mountPoint.size();
      const size_t rootLength = Unescape(root, unescapedRoot);
      if (!Holds(std::string_view(unescapedRoot, rootLength), path)) {
        std::free(held);
        continue;
      }
      char* const unescapedMountPoint = unescapedRoot + rootLength + 1;
      Unescape(mountPoint, unescapedMountPoint);
      candidates[count++] = {held, std::string_view(held, mountPoint.size()), unescapedMountPoint, rootLength,
                             false};
    }
    CloseFileLines(lines);
  }
  GroupMount found;
  for (size_t i = 0; i < count; ++i) {
    if (!candidates[i].covered && (found.held == nullptr || candidates[i].rootLength < found.rootLength)) {
      found = candidates[i];
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (candidates[i].held != found.held) std::free(candidates[i].held);
  }
  return found;
}

// The least room of the groups walked so far: under their memory limits
// where their reclaim may swap and where it may not, and under their swap
// limits (v2) or memory and swap limits (v1).
struct Bounds {
  uint64_t swapping = kUnknown;
  uint64_t notSwapping = kUnknown;
  uint64_t swap = kUnknown;

  // A memory limit's room, and whether its reclaim may swap.
  void AddMemoryLimit(uint64_t room, bool maySwap) {
    uint64_t& bound = maySwap ? swapping : notSwapping;
    bound = std::min(bound, room);
  }
};

// The swappiness of a group's reclaim: its own in v1, vm.swappiness in v2
// (and in v1 where the group's cannot be read); above 0 where none can.
bool MaySwap(int dir, const Hierarchy& hierarchy, const MachineMemory& machine) {
  uint64_t swappiness = hierarchy.swappiness == nullptr ? kUnknown : NumberInFile(dir, hierarchy.swappiness);
  if (swappiness == kUnknown) swappiness = machine.swappiness;
  return swappiness != 0;
}

// Opens the folder name below dir, a group's name of at most NAME_MAX
// bytes; -1 where there is none.
int OpenGroupFolder(int dir, std::string_view name) {
  if (name.empty() || name.size() > NAME_MAX || name == "." || name == "..") return -1;
  char folder[NAME_MAX + 1];
  std::memcpy(folder, name.data(), name.size());
  folder[name.size()] = '\0';
  return openat(dir, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The room under the limits of the group at path in the hierarchy and of
// the groups above it that are mounted, and under the machine's available
// memory and the swap the group may use; kUnknown where none binds.
uint64_t HierarchyRoom(const char* mountinfo, const Hierarchy& hierarchy, std::string_view path,
                       const MachineMemory& machine) {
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
  while (dir >= 0) {
    const GroupStat stat = ReadGroupStat(dir, hierarchy);
    const uint64_t usage = NumberInFile(dir, hierarchy.usage);
    const uint64_t swapUsage = NumberInFile(dir, hierarchy.swapUsage);
    const bool maySwap = MaySwap(dir, hierarchy, machine);
    uint64_t limit = NumberInFile(dir, hierarchy.limit);
    if (hierarchy.high != nullptr) limit = std::min(limit, NumberInFile(dir, hierarchy.high));
    bounds.AddMemoryLimit(RoomUnder(limit, stat.cache, usage), maySwap);
    // Where the kernel does not account swap to groups, no group has swap
    // files, and the group may swap all the machine's free swap; where it
    // does, every group's swap room binds, among them that of the nearest
    // group with memory files, where the memory is charged when the
    // process's own group has none.
    bounds.swap = std::min(bounds.swap, RoomUnder(NumberInFile(dir, hierarchy.swapLimit),
                                                  hierarchy.unified ? 0 : stat.cache, swapUsage));
    bounds.AddMemoryLimit(RoomUnder(stat.hierarchicalLimit, stat.cache, usage), maySwap);
    bounds.swap = std::min(bounds.swap, RoomUnder(stat.hierarchicalSwapLimit, stat.cache, swapUsage));
    while (below.starts_with('/')) below.remove_prefix(1);
    const std::string_view name = TakeField(below, '/');
    if (name.empty()) {
      close(dir);
      break;
    }
    // A v1 group that does not account its children's memory as its own,
    // and those above it, do not bind them.
    if (!hierarchy.unified && NumberInFile(dir, "memory.use_hierarchy") == 0) bounds = {};
    const int next = OpenGroupFolder(dir, name);
    close(dir);
    dir = next;
  }
  // The swap that the group may use: the machine's free swap, within the
  // swap limits (v1's limits of memory and swap together bound the whole
  // room instead).
  const uint64_t swap = hierarchy.unified ? std::min(bounds.swap, machine.swapFree) : machine.swapFree;
  const uint64_t room =
      std::min({AddCapped(machine.available, swap), bounds.notSwapping, AddCapped(bounds.swapping, swap)});
  return hierarchy.unified ? room : std::min(room, bounds.swap);
}

}  // namespace

uint64_t ControlGroupRoom(const MemorySources& sources, const MachineMemory& machine) {
  uint64_t room = kUnknown;
  FileLines lines;
  if (!OpenFileLines(lines, sources.cgroup)) return room;
  // Each line names a hierarchy, its controllers and the process's group in
  // it: "0::/user.slice" (v2), "4:memory:/docker/1a2b" (v1). A group's path
  // begins with '/'.
  for (std::string_view line; NextLine(lines, line);) {
    const std::string_view id = TakeField(line, ':');
    const std::string_view controllers = TakeField(line, ':');
    if (!line.starts_with('/')) continue;
    if (id == "0" && controllers.empty()) {
      room = std::min(room, HierarchyRoom(sources.mountinfo, kUnified, line, machine));
    } else if (ListHolds(controllers, "memory")) {
      room = std::min(room, HierarchyRoom(sources.mountinfo, kMemoryV1, line, machine));
    }
  }
  CloseFileLines(lines);
  return room;
}
