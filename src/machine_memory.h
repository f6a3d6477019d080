#ifndef DICE_MACHINE_MEMORY_H
#define DICE_MACHINE_MEMORY_H

#include <cstdint>

#include "kernel_figures.h"
#include "memory_room.h"

// What the machine can give the process, whatever its control groups allow.
struct MachineMemory {
  // The memory the kernel can hand out without swapping: MemAvailable of
  // /proc/meminfo, or, where the kernel does not tell it (before 3.14),
  // MemFree, Buffers and Cached together, as free(1) reckoned it then; and
  // where the process may use only some of the NUMA nodes that have memory
  // (a cpuset's mems, numactl --membind), no more than those nodes have free
  // and in their file cache. kUnknown when none of it can be read.
  uint64_t available = kUnknown;
  // The free swap that is room: SwapFree, less what is free on swap devices
  // that keep what they swap in memory (zram, ram disks), where the list's
  // pages, which do not compress, would take as much memory as they free.
  uint64_t swapFree = 0;
  // vm.swappiness, which cgroup v2 uses for every group; kUnknown when it
  // cannot be read.
  uint64_t swappiness = kUnknown;
};

MachineMemory ReadMachineMemory(const MemorySources& sources);

#endif  // DICE_MACHINE_MEMORY_H
