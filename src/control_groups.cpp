#include "control_groups.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "control_group_text.h"
#include "file_lines.h"
#include "kernel_figures.h"

namespace {

// The room under a limit: limit and reclaimable less usage, none when the
// usage is past them; kUnknown (no bound) when the limit is not known. No
// more is reclaimable than the usage (v2's memory.stat, flushed from
// counters of each processor a while later, can tell more cache than the
// group still holds), and a usage that cannot be read is none: the room is
// never more than the limit.
uint64_t RoomUnder(uint64_t limit, uint64_t reclaimable, uint64_t usage) {
  if (limit == kUnknown) return kUnknown;
  if (usage == kUnknown) return limit;
  const uint64_t ceiling = AddCapped(limit, std::min(reclaimable, usage));
  return ceiling > usage ? ceiling - usage : 0;
}

// The two kinds of hierarchy that bound memory, and the files of a group in
// each; v2's alone are none in v1.
struct Hierarchy {
  bool unified;  // cgroup v2; else v1's memory controller
  const char* limit;
  const char* high;  // v2's throttling limit
  const char* usage;
  const char* swapLimit;  // v2: swap alone; v1: memory and swap together
  const char* swapHigh;   // v2's throttling limit of swap
  const char* swapUsage;
  const char* zswapWriteback;  // v2: 0 where the group's pages may go to zswap alone, never to a disk
  const char* protection;      // v2's memory.min, below which the kernel never reclaims a group
  const char* swappiness;      // v1's own for the group; v2 takes vm.swappiness
};
constexpr Hierarchy kUnified{true,
                             "memory.max",
                             "memory.high",
                             "memory.current",
                             "memory.swap.max",
                             "memory.swap.high",
                             "memory.swap.current",
                             "memory.zswap.writeback",
                             "memory.min",
                             nullptr};
constexpr Hierarchy kMemoryV1{false,
                              "memory.limit_in_bytes",
                              nullptr,
                              "memory.usage_in_bytes",
                              "memory.memsw.limit_in_bytes",
                              nullptr,
                              "memory.memsw.usage_in_bytes",
                              nullptr,
                              nullptr,
                              "memory.swappiness"};

// The number in a group's file, where the hierarchy has that file;
// kUnknown where not.
uint64_t NumberInGroupFile(int dir, const char* name) {
  return name == nullptr ? kUnknown : NumberInFile(dir, name);
}

// A group's memory.stat; nothing where it cannot be read whole.
GroupStat ReadGroupStat(int dir) {
  GroupStat stat;
  if (!ParseFileLines("memory.stat", dir, stat, ParseMemoryStatLine)) stat = {};
  return stat;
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
  uint64_t swappiness = NumberInGroupFile(dir, hierarchy.swappiness);
  if (swappiness == kUnknown) swappiness = machine.swappiness;
  return swappiness != 0;
}

// Opens the folder name below dir, a group's name of at most NAME_MAX
// bytes; -1 where there is none.
int OpenGroupFolder(int dir, std::string_view name) {
  if (name.empty() || name.size() > NAME_MAX || name == "." || name == ".." ||
      name.find('\0') != std::string_view::npos) {
    return -1;
  }
  char folder[NAME_MAX + 1];
  std::memcpy(folder, name.data(), name.size());
  folder[name.size()] = '\0';
  return openat(dir, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The file cache of the group at dir that its memory.min keeps from the
// reclaim of the groups above it: of the usage the kernel reclaims no more
// than what lies above the group's protection (the lesser of memory.min and
// memory.current), and runs the OOM killer instead; the cache left when
// all that is cache. A memory.stat that cannot be read counts as all cache.
uint64_t ProtectedCache(int dir, const Hierarchy& hierarchy) {
  uint64_t floor = NumberInFile(dir, hierarchy.protection);
  if (floor == kUnknown && faccessat(dir, hierarchy.protection, F_OK, 0) == 0) floor = kUnknown - 1;  // "max"
  if (floor == 0 || floor == kUnknown) return 0;
  const uint64_t usage = NumberInFile(dir, hierarchy.usage);
  const uint64_t protection = std::min(floor, usage);
  GroupStat stat;
  const uint64_t cache =
      ParseFileLines("memory.stat", dir, stat, ParseMemoryStatLine) ? std::min(stat.file, usage) : protection;
  if (usage == kUnknown) return std::min(cache, protection);
  const uint64_t reclaimable = usage - protection;
  return cache > reclaimable ? cache - reclaimable : 0;
}

// The cache that the children of the group at dir protect from its
// reclaim, but the child on the process's path, whose protection takes in
// the list's own pages.
uint64_t ProtectedCacheOfOthers(int dir, std::string_view onPath, const Hierarchy& hierarchy) {
  const int listed = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return 0;
  DIR* const folder = fdopendir(listed);
  if (folder == nullptr) {
    close(listed);
    return 0;
  }
  uint64_t protectedCache = 0;
  for (const dirent* entry; (entry = readdir(folder)) != nullptr;) {
    const std::string_view name = entry->d_name;
    if (name == onPath || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) continue;
    const int child = OpenGroupFolder(dir, name);
    if (child < 0) continue;
    protectedCache = AddCapped(protectedCache, ProtectedCache(child, hierarchy));
    close(child);
  }
  closedir(folder);
  return protectedCache;
}

// The room under the limits of the group at path in the hierarchy and of
// the groups above it that are mounted, found through mount, and under the
// machine's available memory and the swap the group may use; kUnknown
// where none binds.
uint64_t HierarchyRoom(const GroupMount* mount, const Hierarchy& hierarchy, std::string_view path,
                       const MachineMemory& machine) {
  if (mount == nullptr) return kUnknown;
  // The path below the group mounted: "/app/web", "app/web" below "/", or
  // empty. (A root that holds the path is no longer than it.)
  std::string_view below = path;
  below.remove_prefix(mount->rootLength);
  int dir = open(mount->mountPoint, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The walk goes down from the group mounted, a folder at a time, so that
  // no path is ever longer than a group's name.
  Bounds bounds;
  uint64_t available = machine.available;
  for (bool top = true; dir >= 0; top = false) {
    while (below.starts_with('/')) below.remove_prefix(1);
    const std::string_view next = TakeField(below, '/');  // empty at the process's own group
    const GroupStat stat = ReadGroupStat(dir);
    uint64_t cache = hierarchy.unified ? stat.file : stat.totalFile;
    const uint64_t usage = NumberInFile(dir, hierarchy.usage);
    const uint64_t swapUsage = NumberInFile(dir, hierarchy.swapUsage);
    const bool maySwap = MaySwap(dir, hierarchy, machine);
    uint64_t limit = std::min(NumberInFile(dir, hierarchy.limit), NumberInGroupFile(dir, hierarchy.high));
    // The other children's protection keeps their cache from the reclaim
    // under this group's limit, and at the hierarchy's root (which has no
    // limit files) the top-level groups' from the machine's.
    if (hierarchy.protection != nullptr) {
      const uint64_t protectedCache = ProtectedCacheOfOthers(dir, next, hierarchy);
      cache -= std::min(cache, protectedCache);
      if (top && faccessat(dir, hierarchy.limit, F_OK, 0) != 0 && available != kUnknown) {
        available -= std::min(available, protectedCache);
      }
    }
    bounds.AddMemoryLimit(RoomUnder(limit, cache, usage), maySwap);
    // Where the kernel does not account swap to groups, no group has swap
    // files, and the group may swap all the machine's free swap; where it
    // does, every group's swap room binds, among them that of the nearest
    // group with memory files, where the memory is charged when the
    // process's own group has none.
    const uint64_t swapLimit =
        std::min(NumberInFile(dir, hierarchy.swapLimit), NumberInGroupFile(dir, hierarchy.swapHigh));
    bounds.swap = std::min(bounds.swap, RoomUnder(swapLimit, hierarchy.unified ? 0 : cache, swapUsage));
    // A group whose pages may go to zswap alone swaps none of the list's,
    // which do not compress; nor do the groups below it.
    if (NumberInGroupFile(dir, hierarchy.zswapWriteback) == 0) bounds.swap = 0;
    if (!hierarchy.unified) {
      bounds.AddMemoryLimit(RoomUnder(stat.hierarchicalLimit, cache, usage), maySwap);
      bounds.swap = std::min(bounds.swap, RoomUnder(stat.hierarchicalSwapLimit, cache, swapUsage));
    }
    if (next.empty()) {
      close(dir);
      break;
    }
    // A v1 group that does not account its children's memory as its own,
    // and those above it, do not bind them.
    if (!hierarchy.unified && NumberInFile(dir, "memory.use_hierarchy") == 0) bounds = {};
    const int child = OpenGroupFolder(dir, next);
    close(dir);
    dir = child;
  }
  // The swap that the group may use: the machine's free swap, within the
  // swap limits (v1's limits of memory and swap together bound the whole
  // room instead).
  const uint64_t swap = hierarchy.unified ? std::min(bounds.swap, machine.swapFree) : machine.swapFree;
  const uint64_t room =
      std::min({AddCapped(available, swap), bounds.notSwapping, AddCapped(bounds.swapping, swap)});
  return hierarchy.unified ? room : std::min(room, bounds.swap);
}

}  // namespace

uint64_t ControlGroupRoom(const MemorySources& sources, const MachineMemory& machine) {
  ProcessGroups groups;
  if (!ParseFileLines(sources.cgroup, AT_FDCWD, groups, ParseCgroupLine)) groups = {};
  // The mounts of both hierarchies, found in one reading of the table.
  // Where the process's v2 group cannot be named, a cgroup2 mount of the
  // root "/" holds its files at its top all the same: a container's own
  // cgroup namespace mounted, or the host's root, which has no limits.
  MountSearch search;
  search.unified.sought = true;
  search.unified.path = groups.unified.named ? groups.unified.View() : "/";
  search.memory.sought = groups.memory.named;
  search.memory.path = groups.memory.View();
  if (!ParseFileLines(sources.mountinfo, AT_FDCWD, search, ParseMountinfoLine)) {
    ReleaseMountSearch(search);
  }
  const uint64_t room =
      std::min(HierarchyRoom(ChosenMount(search.unified), kUnified, search.unified.path, machine),
               HierarchyRoom(ChosenMount(search.memory), kMemoryV1, search.memory.path, machine));
  ReleaseMountSearch(search);
  return room;
}
