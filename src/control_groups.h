#ifndef DICE_CONTROL_GROUPS_H
#define DICE_CONTROL_GROUPS_H

#include <cstdint>

#include "machine_memory.h"
#include "memory_room.h"

// The room the process's control groups leave it, in cgroup v2 and in v1's
// memory controller, by the kernel's rules, each group from the process's
// own up to the highest one mounted; kUnknown where no limit binds. In
// each hierarchy:
//
// - Under each group's limit (v2: the lower of memory.max and memory.high,
//   above which the kernel throttles the group hard; v1:
//   memory.limit_in_bytes, and the limits above a container's own group
//   that memory.stat tells, hierarchical_memory_limit) the room is the
//   limit less the usage, plus the group's file cache, which the kernel
//   drops before it runs out (the active and inactive file lists of
//   memory.stat), no more than the usage. A usage that cannot be read
//   counts as none: the room is never more than the limit.
// - Of that cache, none is room that the group's other children protect
//   with memory.min (v2), below which the kernel never reclaims them; nor,
//   of the machine's available memory, what the other top-level groups
//   protect, where the mount shows the hierarchy's root.
// - To that is added the swap the group may still use, where the
//   swappiness of the group's reclaim is above 0 (v2: vm.swappiness; v1:
//   the group's memory.swappiness): at swappiness 0 the kernel reclaims
//   only file pages under a group's limit.
// - The swap it may use is the machine's free swap, no more than the swap
//   room of every group (v2: the lower of memory.swap.max and
//   memory.swap.high, past which the kernel throttles the group, less
//   memory.swap.current) that has swap files, among them the nearest group
//   with memory files, where the memory is charged when the process's own
//   group has none; none below a group whose memory.zswap.writeback is 0,
//   whose pages go to zswap alone, where the list's do not compress. Where
//   the kernel does not account swap to groups no group has them, and the
//   group may swap all of it. v1 bounds memory and swap together by
//   memory.memsw.limit_in_bytes (and hierarchical_memsw_limit) less
//   memory.memsw.usage_in_bytes, plus the file cache.
// - The machine's available memory and that swap bound the run too: a
//   group that may not swap has no more than the available memory.
//
// A v1 group whose memory.use_hierarchy is 0 does not bind the groups below
// it, nor do the groups above it. The groups are found through the mount of
// each hierarchy whose root holds them, which no later mount at the same
// place covers; where the process's v2 group cannot be named, through a
// cgroup2 mount of the root "/", at its top.
uint64_t ControlGroupRoom(const MemorySources& sources, const MachineMemory& machine);

#endif  // DICE_CONTROL_GROUPS_H
