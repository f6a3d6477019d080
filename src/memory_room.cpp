#include "memory_room.h"

#include <algorithm>

#include "control_groups.h"
#include "machine_memory.h"

// Never inlined: a run reckons the room once, for a long list, and inlined
// into the run's own function, its reading of the kernel's files counted
// against the growth that GCC allows that function, which then no longer
// took in the packing of the throws' loop (docs/performance.md tells the
// cost).
[[gnu::noinline]] uint64_t MemoryRoom(const MemorySources& sources) {
  const MachineMemory machine = ReadMachineMemory(sources);
  return std::min(AddCapped(machine.available, machine.swapFree), ControlGroupRoom(sources, machine));
}
