#include "machine_memory.h"

#include <fcntl.h>
#include <linux/mempolicy.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "decimal_text.h"
#include "file_lines.h"
#include "machine_memory_text.h"

long TaskMemoryPolicy(int* mode, unsigned long* nodeMask, unsigned long maxNode) {
  return syscall(SYS_get_mempolicy, mode, nodeMask, maxNode, nullptr, 0UL);
}

namespace {

// The figures of a meminfo file; none where it cannot be read whole.
MemoryFigures ReadMemoryFigures(const char* path, int dir = AT_FDCWD) {
  MemoryFigures figures;
  if (!ParseFileLines(path, dir, figures, ParseMeminfoLine)) figures = {};
  return figures;
}

uint64_t KnownOrNone(uint64_t bytes) { return bytes == kUnknown ? 0 : bytes; }

// MemAvailable, or before the kernel told it, free memory, buffers and the
// page cache but tmpfs together.
uint64_t Available(const MemoryFigures& meminfo) {
  if (meminfo.available != kUnknown) return meminfo.available;
  if (meminfo.free == kUnknown) return kUnknown;
  const uint64_t cached = KnownOrNone(meminfo.cached);
  const uint64_t droppable = cached - std::min(cached, KnownOrNone(meminfo.shmem));
  return AddCapped(AddCapped(meminfo.free, KnownOrNone(meminfo.buffers)), droppable);
}

// The size of ZFS's cache above its floor, in bytes; none where there is
// no such cache, or it cannot be read.
uint64_t ArcAboveFloor(const char* arcstats) {
  ArcFigures arc;
  if (!ParseFileLines(arcstats, AT_FDCWD, arc, ParseArcstatsLine) || arc.size == kUnknown ||
      arc.floor == kUnknown) {
    return 0;
  }
  return arc.size > arc.floor ? arc.size - arc.floor : 0;
}

// The free swap, in bytes, of the devices of /proc/swaps that keep it in
// memory; none where it cannot be read.
uint64_t FreeSwapInMemory(const char* swaps) {
  uint64_t free = 0;
  return ParseFileLines(swaps, AT_FDCWD, free, ParseSwapsLine) ? free : 0;
}

// sysinfo(2)'s units of mem_unit bytes, in bytes.
uint64_t SystemBytes(uint64_t units, uint64_t unit) {
  return units > kUnknown / unit ? kUnknown : units * unit;
}

// The nodes of the process's cpuset: Mems_allowed_list of its status.
bool ReadAllowedNodes(const char* status, NodeSet& nodes) {
  AllowedNodes allowed;
  if (!ParseFileLines(status, AT_FDCWD, allowed, ParseStatusLine) || !allowed.read) return false;
  nodes = allowed.nodes;
  return true;
}

// The nodes that the task's memory policy binds it to: those of MPOL_BIND
// (numactl --membind), which the status's list does not show. The other
// policies bind it to none: MPOL_PREFERRED_MANY, like MPOL_PREFERRED, takes
// memory from every node once its own have none free, and MPOL_INTERLEAVE
// spreads it over its nodes while they have it. A mask relative to the
// cpuset's nodes (MPOL_F_RELATIVE_NODES) is not told as the nodes it
// stands for, and is passed over.
bool ReadBoundNodes(const MemorySources& sources, NodeSet& nodes) {
  constexpr size_t kLongBits = 8 * sizeof(unsigned long);
  unsigned long mask[kMaxNodes / kLongBits] = {};
  int mode = 0;
  // The kernel takes the bits of the mask less one.
  if (sources.memoryPolicy(&mode, mask, kMaxNodes + 1) != 0) return false;
  if ((mode & ~MPOL_MODE_FLAGS) != MPOL_BIND || (mode & MPOL_F_RELATIVE_NODES) != 0) return false;
  nodes = {};
  for (size_t node = 0; node < kMaxNodes; ++node) {
    if ((mask[node / kLongBits] >> (node % kLongBits) & 1) != 0) nodes.Add(node);
  }
  return true;
}

// The nodes the process may take memory from, where that can be told:
// those of its cpuset, and of them those its memory policy binds it to.
bool ReadUsableNodes(const MemorySources& sources, NodeSet& nodes) {
  NodeSet bound;
  const bool allowed = ReadAllowedNodes(sources.status, nodes);
  if (!ReadBoundNodes(sources, bound)) return allowed;
  if (allowed) {
    nodes.KeepOnly(bound);
  } else {
    nodes = bound;
  }
  return true;
}

// The list of nodes on the first line of the file name of the folder dir.
bool ReadNodeListFile(int dir, const char* name, NodeSet& nodes) {
  FileLines lines;
  if (!OpenFileLines(lines, name, dir)) return false;
  std::string_view line;
  const bool read = NextLine(lines, line) && ParseNodeList(line, nodes);
  CloseFileLines(lines);
  return read;
}

// What node has free and in its file cache, in bytes, from its meminfo;
// kUnknown where that cannot be read.
uint64_t NodeAvailable(int nodesDir, size_t node) {
  char name[48] = "node";
  const size_t digits = FormatDecimal(static_cast<int64_t>(node), name + 4);
  std::memcpy(name + 4 + digits, "/meminfo", sizeof "/meminfo");
  const MemoryFigures figures = ReadMemoryFigures(name, nodesDir);
  if (figures.free == kUnknown) return kUnknown;
  return AddCapped(AddCapped(figures.free, KnownOrNone(figures.activeFile)),
                   KnownOrNone(figures.inactiveFile));
}

// What the nodes have free and in their file cache together; kUnknown where
// one's figures cannot be read.
uint64_t NodesAvailable(int nodesDir, const NodeSet& nodes) {
  uint64_t available = 0;
  for (size_t node = 0; node < kMaxNodes && available != kUnknown; ++node) {
    if (nodes.Holds(node)) {
      const uint64_t onNode = NodeAvailable(nodesDir, node);
      available = onNode == kUnknown ? kUnknown : AddCapped(available, onNode);
    }
  }
  return available;
}

}  // namespace

MachineMemory ReadMachineMemory(const MemorySources& sources) {
  const MemoryFigures meminfo = ReadMemoryFigures(sources.meminfo);
  const int nodesDir = open(sources.nodes, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  NodeSet withMemory;
  const bool nodesRead = nodesDir >= 0 && ReadNodeListFile(nodesDir, "has_memory", withMemory);
  struct sysinfo system = {};
  const bool systemRead = (meminfo.available == kUnknown || meminfo.swapFree == kUnknown) &&
                          sources.systemInfo(&system) == 0 && system.mem_unit != 0;
  uint64_t available = Available(meminfo);
  // Where /proc hides meminfo: what is free, never the totals.
  if (available == kUnknown && nodesRead) available = NodesAvailable(nodesDir, withMemory);
  if (available == kUnknown && systemRead) {
    available = AddCapped(SystemBytes(system.freeram, system.mem_unit),
                          SystemBytes(system.bufferram, system.mem_unit));
  }
  if (available != kUnknown) available = AddCapped(available, ArcAboveFloor(sources.arcstats));
  NodeSet usable;
  if (nodesRead && ReadUsableNodes(sources, usable) && withMemory.HoldsBeyond(usable)) {
    usable.KeepOnly(withMemory);
    available = std::min(available, NodesAvailable(nodesDir, usable));
  }
  if (nodesDir >= 0) close(nodesDir);
  MachineMemory machine;
  machine.available = available;
  uint64_t swapFree = meminfo.swapFree;
  if (swapFree == kUnknown && systemRead) swapFree = SystemBytes(system.freeswap, system.mem_unit);
  if (swapFree != kUnknown) {
    const uint64_t inMemory = FreeSwapInMemory(sources.swaps);
    machine.swapFree = swapFree > inMemory ? swapFree - inMemory : 0;
  }
  machine.swappiness = NumberInFile(AT_FDCWD, sources.swappiness);
  return machine;
}
