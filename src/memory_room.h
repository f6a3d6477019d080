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

// The bytes of memory that this process can still take: what the kernel
// counts as available (MemAvailable) and the free swap, and no more than the
// room left under the memory limit of every control group that holds the
// process, from its own up to the root (cgroup v2: memory.max less
// memory.current; v1: memory.limit_in_bytes less memory.usage_in_bytes).
// UINT64_MAX when none of it can be read.
uint64_t MemoryRoom(const MemorySources& sources = {});

#endif  // DICE_MEMORY_ROOM_H
