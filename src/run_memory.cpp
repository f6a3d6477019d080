#include "run_memory.h"

#include "line_writer.h"
#include "memory_room.h"
#include "value_list.h"

namespace {

// Reading the kernel's figures for the memory a run can have costs more
// than the rest of a short run: a smaller list than this is left to the
// mapping alone.
constexpr uint64_t kRoomCheckedFrom = uint64_t{1} << 20;

// The rest of the run: the program, the C library and the stack, with room
// to spare.
constexpr uint64_t kRestOfRun = uint64_t{1} << 20;

// The page tables that map a list of bytes: eight bytes for each page of
// 4 KiB, a 512th of it.
uint64_t PageTablesOf(uint64_t bytes) { return bytes / 512; }

}  // namespace

bool RunFitsInMemory(int64_t castAmount, int64_t dieSurfaces, const MemorySources& sources) {
  const uint64_t list = ValueListBytes(castAmount, dieSurfaces);
  if (list < kRoomCheckedFrom) return true;
  // No machine holds half of 2^64 bytes; below that, the sum fits 64 bits.
  if (list > UINT64_MAX / 2) return false;
  const uint64_t needs = list + PageTablesOf(list) + ListLineMemory() + kRestOfRun;
  // Where /proc hides the kernel's figures, the room is what sysinfo(2)
  // tells is free, never its totals; where none of it can be told, the
  // mapping alone decides.
  const uint64_t room = MemoryRoom(sources);
  return room == UINT64_MAX || needs <= room;
}
