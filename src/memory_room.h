#ifndef DICE_MEMORY_ROOM_H
#define DICE_MEMORY_ROOM_H

#include <sys/sysinfo.h>

#include <cstdint>

// The task's memory policy, as get_mempolicy(2) tells it: its mode (with
// its flags) and, in nodeMask, the nodes of maxNode bits; -1 where it
// cannot be told.
long TaskMemoryPolicy(int* mode, unsigned long* nodeMask, unsigned long maxNode);

// Where the kernel tells of memory: its figures, the swap devices, the
// process's mounts, control groups, NUMA nodes and memory policy, ZFS's
// cache, and sysinfo(2) where /proc hides the figures. The tests give
// files and answers of their own.
struct MemorySources {
  const char* meminfo = "/proc/meminfo";
  const char* swaps = "/proc/swaps";
  const char* swappiness = "/proc/sys/vm/swappiness";
  const char* status = "/proc/self/status";  // of the process: the NUMA nodes it may use
  const char* nodes = "/sys/devices/system/node";
  const char* mountinfo = "/proc/self/mountinfo";
  const char* cgroup = "/proc/self/cgroup";
  const char* arcstats = "/proc/spl/kstat/zfs/arcstats";  // ZFS's cache (ARC), where there is one
  int (*systemInfo)(struct sysinfo* info) = sysinfo;
  long (*memoryPolicy)(int* mode, unsigned long* nodeMask, unsigned long maxNode) = TaskMemoryPolicy;
};

// The bytes of memory that this process can still take: the least of what
// the machine can give it, its available memory and free swap
// (machine_memory.h), and the room its control groups leave it
// (control_groups.h). UINT64_MAX when none of it can be read.
uint64_t MemoryRoom(const MemorySources& sources = {});

#endif  // DICE_MEMORY_ROOM_H
