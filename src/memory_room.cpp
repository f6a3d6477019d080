#include "memory_room.h"

#include <algorithm>

#include "control_groups.h"
#include "machine_memory.h"

uint64_t MemoryRoom(const MemorySources& sources) {
  const MachineMemory machine = ReadMachineMemory(sources);
  return std::min(AddCapped(machine.available, machine.swapFree), ControlGroupRoom(sources, machine));
}
