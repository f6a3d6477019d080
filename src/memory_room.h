#ifndef DICE_MEMORY_ROOM_H
#define DICE_MEMORY_ROOM_H

#include <cstdint>

// Where the kernel tells of memory: its figures, the process's mounts and
// its control groups. The tests give files of their own.
struct MemorySources {
  const char* meminfo = "/proc/meminfo";
  const char* mountinfo = "/proc/self/mountinfo";
  const char* cgroup = "/proc/self/cgroup";
};

// The bytes of memory that this process can still take: the least of what
// the machine can give it (MemAvailable and SwapFree) and of the room under
// the control groups that hold it, in cgroup v2 and in v1's memory
// controller, each group from the process's own up to the root of what is
// mounted. Under a group's limit the room is the limit less the usage, with
// the group's file cache counted as room, as the kernel drops it before it
// runs out (the active and inactive file lists of memory.stat); to that is
// added what the group may still swap, where the kernel accounts swap to
// groups: v2 memory.swap.max less memory.swap.current at every level, and
// never more than SwapFree; v1 bounds memory and swap together, by
// memory.memsw.limit_in_bytes less memory.memsw.usage_in_bytes. A v1 group
// whose memory.use_hierarchy is 0 does not bind the groups below it.
// UINT64_MAX when none of it can be read.
uint64_t MemoryRoom(const MemorySources& sources = {});

#endif  // DICE_MEMORY_ROOM_H
