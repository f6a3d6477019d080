#ifndef DICE_RUN_MEMORY_H
#define DICE_RUN_MEMORY_H

#include <cstdint>

#include "memory_room.h"

// Whether the whole of a run of castAmount throws of a die of dieSurfaces
// faces fits in the memory that this process can still take: the list of
// its throws, the page tables that map it, the list line's buffers and the
// rest of the program. Under a permissive overcommit policy the kernel
// grants any mapping, and a list that cannot be filled would only be found
// out when memory runs out, by the OOM killer, the run lost. A run whose
// list takes less than a mebibyte is left to the mapping alone.
bool RunFitsInMemory(int64_t castAmount, int64_t dieSurfaces, const MemorySources& sources = {});

#endif  // DICE_RUN_MEMORY_H
