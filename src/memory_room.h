#ifndef DICE_MEMORY_ROOM_H
#define DICE_MEMORY_ROOM_H

#include <cstdint>

#include "memory_sources.h"

// The bytes of memory that this process can still take: the least of what
// the machine can give it, its available memory and free swap
// (machine_memory.h), and the room its control groups leave it
// (control_groups.h). UINT64_MAX when none of it can be read.
uint64_t MemoryRoom(const MemorySources& sources = {});

#endif  // DICE_MEMORY_ROOM_H
