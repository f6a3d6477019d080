#include "machine_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "decimal_text.h"
#include "file_lines.h"
#include "machine_memory_text.h"

namespace {

// The figures of a meminfo file; none where it cannot be read whole.
MemoryFigures ReadMemoryFigures(const char* path, int dir = AT_FDCWD) {
  MemoryFigures figures;
  if (!ParseFileLines(path, dir, figures, ParseMeminfoLine)) figures = {};
  return figures;
}

uint64_t KnownOrNone(uint64_t bytes) { return bytes == kUnknown ? 0 : bytes; }

// MemAvailable, or before the kernel told it, free memory, buffers and page
// cache together.
uint64_t Available(const MemoryFigures& meminfo) {
  if (meminfo.available != kUnknown) return meminfo.available;
  if (meminfo.free == kUnknown) return kUnknown;
  return AddCapped(AddCapped(meminfo.free, KnownOrNone(meminfo.buffers)), KnownOrNone(meminfo.cached));
}

// The free swap, in bytes, of the devices of /proc/swaps that keep it in
// memory; none where it cannot be read.
uint64_t FreeSwapInMemory(const char* swaps) {
  uint64_t free = 0;
  return ParseFileLines(swaps, AT_FDCWD, free, ParseSwapsLine) ? free : 0;
}

// The nodes the process may take memory from: Mems_allowed_list of its
// status (its cpuset's mems, or numactl's binding).
bool ReadAllowedNodes(const char* status, NodeSet& nodes) {
  AllowedNodes allowed;
  if (!ParseFileLines(status, AT_FDCWD, allowed, ParseStatusLine) || !allowed.read) return false;
  nodes = allowed.nodes;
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

// What the nodes the process may use can give it, where those are not all
// the nodes with memory; kUnknown where it may use them all, or where that
// cannot be told.
uint64_t AllowedNodesAvailable(const MemorySources& sources) {
  NodeSet allowed;
  NodeSet withMemory;
  if (!ReadAllowedNodes(sources.status, allowed)) return kUnknown;
  const int nodesDir = open(sources.nodes, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (nodesDir < 0) return kUnknown;
  uint64_t available = kUnknown;
  if (ReadNodeListFile(nodesDir, "has_memory", withMemory) && withMemory.HoldsBeyond(allowed)) {
    available = 0;
    for (size_t node = 0; node < kMaxNodes && available != kUnknown; ++node) {
      if (withMemory.Holds(node) && allowed.Holds(node)) {
        const uint64_t onNode = NodeAvailable(nodesDir, node);
        available = onNode == kUnknown ? kUnknown : AddCapped(available, onNode);
      }
    }
  }
  close(nodesDir);
  return available;
}

}  // namespace

MachineMemory ReadMachineMemory(const MemorySources& sources) {
  const MemoryFigures meminfo = ReadMemoryFigures(sources.meminfo);
  MachineMemory machine;
  machine.available = std::min(Available(meminfo), AllowedNodesAvailable(sources));
  if (meminfo.swapFree != kUnknown) {
    const uint64_t inMemory = FreeSwapInMemory(sources.swaps);
    machine.swapFree = meminfo.swapFree > inMemory ? meminfo.swapFree - inMemory : 0;
  }
  machine.swappiness = NumberInFile(AT_FDCWD, sources.swappiness);
  return machine;
}
