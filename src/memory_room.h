#ifndef DICE_MEMORY_ROOM_H
#define DICE_MEMORY_ROOM_H

#include <cstdint>

// Where the kernel tells of memory: its figures, the swap devices, the
// process's mounts, control groups and NUMA nodes. The tests give files of
// their own.
struct MemorySources {
  const char* meminfo = "/proc/meminfo";
  const char* swaps = "/proc/swaps";
  const char* swappiness = "/proc/sys/vm/swappiness";
  const char* status = "/proc/self/status";  // of the process: the NUMA nodes it may use
  const char* nodes = "/sys/devices/system/node";
  const char* mountinfo = "/proc/self/mountinfo";
  const char* cgroup = "/proc/self/cgroup";
};

// The bytes of memory that this process can still take: the least of what
// the machine can give it, its available memory and free swap
// (machine_memory.h), and the room its control groups leave it
// (control_groups.h). UINT64_MAX when none of it can be read.
uint64_t MemoryRoom(const MemorySources& sources = {});

#endif  // DICE_MEMORY_ROOM_H
