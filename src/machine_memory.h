#ifndef DICE_MACHINE_MEMORY_H
#define DICE_MACHINE_MEMORY_H

#include <cstdint>

#include "kernel_figures.h"
#include "memory_room.h"

// What the machine can give the process, whatever its control groups allow.
struct MachineMemory {
  // The memory the kernel can hand out without swapping: MemAvailable of
  // /proc/meminfo, or, where the kernel does not tell it (before 3.14),
  // MemFree, Buffers and the part of Cached that is not Shmem (tmpfs,
  // which only swap can free); where /proc hides meminfo (systemd's
  // ProcSubset=pid), what the NUMA nodes have free and in their file cache,
  // or else sysinfo(2)'s free memory and buffers. ZFS's cache above its
  // floor is added, as OpenZFS gives it back under pressure. Where the
  // process may take memory from only some of the NUMA nodes that have it
  // (its cpuset's mems; a memory policy that binds it, numactl --membind),
  // no more than those nodes have free and in their file cache. kUnknown
  // when none of it can be read.
  uint64_t available = kUnknown;
  // The free swap that is room: SwapFree (sysinfo's free swap where /proc
  // hides meminfo), less what is free on swap devices that keep what they
  // swap in memory (zram, ram disks), where the list's pages, which do not
  // compress, would take as much memory as they free.
  uint64_t swapFree = 0;
  // vm.swappiness, which cgroup v2 uses for every group; kUnknown when it
  // cannot be read.
  uint64_t swappiness = kUnknown;
};

MachineMemory ReadMachineMemory(const MemorySources& sources);

#endif  // DICE_MACHINE_MEMORY_H
