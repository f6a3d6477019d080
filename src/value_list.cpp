#include "value_list.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>

namespace {

// Lists this large ask the kernel for transparent huge pages: far fewer page
// faults while the list fills.
constexpr size_t kHugePageThreshold = size_t{4} << 20;

// Whether the machine's memory and swap together could hold bytes. Under a
// permissive overcommit policy the kernel grants any mapping, and a list that
// can never be filled would only be found out when memory runs out.
bool MachineCouldHold(size_t bytes) {
  struct sysinfo machine {};
  if (sysinfo(&machine) != 0) return true;  // unknown: leave it to mmap
  const uint64_t units = uint64_t{machine.totalram} + uint64_t{machine.totalswap};
  return bytes / machine.mem_unit <= units;
}

}  // namespace

bool ReserveValueList(ValueList& list, int64_t capacity) {
  list = {};
  if (capacity <= 0) return true;
  if (static_cast<uint64_t>(capacity) > SIZE_MAX / sizeof(int64_t)) return false;
  const size_t bytes = static_cast<size_t>(capacity) * sizeof(int64_t);
  if (!MachineCouldHold(bytes)) return false;
  // Anonymous memory straight from the kernel, so that a request beyond
  // what the machine can hold fails here rather than during the throws.
  void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  if (bytes >= kHugePageThreshold) madvise(room, bytes, MADV_HUGEPAGE);
  list.begin = list.end = static_cast<int64_t*>(room);
  list.capacity = static_cast<size_t>(capacity);
  return true;
}

void ReleaseValueList(ValueList& list) {
  if (list.begin != nullptr) munmap(list.begin, list.capacity * sizeof(int64_t));
  list = {};
}
