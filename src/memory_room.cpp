#include "memory_room.h"

#include <algorithm>

#include "control_groups.h"
#include "machine_memory.h"

// Never inlined: the room is reckoned once a run, for a long list, and out
// of line its reading of the kernel's files, however it grows, cannot
// change how the compilers lay out the loop of the throws, whose
// instructions a throw bench/instructions.sh counts.
[[gnu::noinline]] uint64_t MemoryRoom(const MemorySources& sources) {
  const MachineMemory machine = ReadMachineMemory(sources);
  return std::min(AddCapped(machine.available, machine.swapFree), ControlGroupRoom(sources, machine));
}
