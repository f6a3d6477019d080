#ifndef DICE_CONTROL_GROUP_TEXT_H
#define DICE_CONTROL_GROUP_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel_figures.h"

// The texts of the kernel's files about control groups, parsed into what
// they tell, a line at a time (file_lines.h gives the lines): the process's
// groups (/proc/self/cgroup), the mounts that hold them (the mount table,
// /proc/self/mountinfo), and a group's memory.stat.

// The longest group path held, far beyond any a host or container names.
inline constexpr size_t kMaxGroupPath = 4096;

// A group's path in a hierarchy, from its root: "/user.slice/app".
struct GroupPath {
  char text[kMaxGroupPath];
  size_t length = 0;
  bool named = false;

  std::string_view View() const { return {text, length}; }
};

// The process's groups in the two kinds of hierarchy that bound memory.
struct ProcessGroups {
  GroupPath unified;  // cgroup v2
  GroupPath memory;   // cgroup v1's memory controller
};

// Takes the group of a line of /proc/self/cgroup, which names a hierarchy,
// its controllers and the process's group in it: "0::/user.slice" (v2),
// "4:memory:/docker/1a2b" (v1, memory among its controllers). A carriage
// return ends a line too. A path that does not begin with '/', which the
// kernel never writes, or that is longer than kMaxGroupPath, names none;
// the first of a hierarchy counts.
void ParseCgroupLine(std::string_view line, ProcessGroups& groups);

// A mount of a hierarchy whose root holds the process's group: its mount
// point as the table writes it (to see whether a later mount covers it)
// and as a path, and the length of the path of the group mounted there
// (the hierarchy's root, or a container's own group) in the group's path.
// The texts are in the held bytes.
struct GroupMount {
  char* held = nullptr;
  std::string_view writtenMountPoint;
  const char* mountPoint = nullptr;
  size_t rootLength = 0;
};

// The mounts of a hierarchy that hold the process's group, and that no
// later mount covers, weighed at the most: a host has one or two.
inline constexpr size_t kMaxGroupMounts = 8;

// The search of the mount table for the mounts of a kind of hierarchy that
// hold the group at path.
struct GroupMounts {
  bool sought = false;
  std::string_view path;
  GroupMount mounts[kMaxGroupMounts];
  size_t count = 0;
};

// The search for the process's groups in both kinds of hierarchy.
struct MountSearch {
  GroupMounts unified;
  GroupMounts memory;
};

// Takes the mount of a line of the mount table,
//
//   36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:15 - cgroup cgroup rw,memory
//
// where it is of a hierarchy sought (cgroup2, or cgroup with the memory
// controller among its options) and its root holds the group sought there;
// the mount table's escapes of its paths (space \040, tab \011, line feed
// \012, backslash \134) undone. A mount covers the mounts before it at the
// same mount point, and drops them. A root that climbs ("/../other", a
// group outside the process's cgroup namespace) holds none.
void ParseMountinfoLine(std::string_view line, MountSearch& search);

// The mount through which the group's files are read: of those that no
// later mount covers, the one with the most of the groups above it in view
// (the shortest root), the first of those; null where none holds the
// group.
const GroupMount* ChosenMount(const GroupMounts& mounts);

// Gives back the bytes the search holds.
void ReleaseMountSearch(MountSearch& search);

// What a group's memory.stat tells of the memory the kernel reclaims before
// it runs out of room under the group's limit, its file cache (its active
// and inactive file lists; shared memory is not on them), and in v1 the
// limits of the groups above it that bind it, which a container whose own
// group is the root it sees cannot read otherwise.
struct GroupStat {
  uint64_t file = 0;       // active_file and inactive_file: v2's of the group and those below it
  uint64_t totalFile = 0;  // total_active_file and total_inactive_file: v1's of the group and those below it
  uint64_t hierarchicalLimit = kUnknown;      // v1's hierarchical_memory_limit
  uint64_t hierarchicalSwapLimit = kUnknown;  // v1's hierarchical_memsw_limit
};

// Takes the figure of a line of memory.stat: "inactive_file 4096".
void ParseMemoryStatLine(std::string_view line, GroupStat& stat);

#endif  // DICE_CONTROL_GROUP_TEXT_H
