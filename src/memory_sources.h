#ifndef DICE_MEMORY_SOURCES_H
#define DICE_MEMORY_SOURCES_H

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

#endif  // DICE_MEMORY_SOURCES_H
