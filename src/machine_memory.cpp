#include "machine_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "decimal_text.h"
#include "file_lines.h"

namespace {

// The figures of /proc/meminfo that tell what can be had, in bytes.
struct Meminfo {
  uint64_t available = kUnknown;
  uint64_t free = kUnknown;
  uint64_t buffers = kUnknown;
  uint64_t cached = kUnknown;
  uint64_t swapFree = kUnknown;
};

Meminfo ReadMeminfo(const char* path) {
  Meminfo meminfo;
  FileLines lines;
  if (!OpenFileLines(lines, path)) return meminfo;
  for (std::string_view line; NextLine(lines, line);) {
    const std::string_view name = TakeField(line, ':');
    const uint64_t bytes = KibibytesInBytes(NumberAt(line));
    if (name == "MemAvailable") meminfo.available = bytes;
    if (name == "MemFree") meminfo.free = bytes;
    if (name == "Buffers") meminfo.buffers = bytes;
    if (name == "Cached") meminfo.cached = bytes;
    if (name == "SwapFree") meminfo.swapFree = bytes;
  }
  CloseFileLines(lines);
  return meminfo;
}

// MemAvailable, or before the kernel told it, free memory, buffers and page
// cache together.
uint64_t Available(const Meminfo& meminfo) {
  if (meminfo.available != kUnknown) return meminfo.available;
  if (meminfo.free == kUnknown) return kUnknown;
  const auto known = [](uint64_t bytes) { return bytes == kUnknown ? 0 : bytes; };
  return AddCapped(AddCapped(meminfo.free, known(meminfo.buffers)), known(meminfo.cached));
}

// Whether the swap device keeps what it swaps in memory: a compressed RAM
// disk (zram) or a plain one (brd).
bool KeepsSwapInMemory(std::string_view device) {
  return device.starts_with("/dev/zram") || device.starts_with("/dev/ram");
}

// The free swap, in bytes, of the devices of /proc/swaps that keep it in
// memory: "/dev/zram0  partition  8388604  1024  100", sizes in kibibytes.
uint64_t FreeSwapInMemory(const char* swaps) {
  FileLines lines;
  if (!OpenFileLines(lines, swaps)) return 0;
  uint64_t free = 0;
  for (std::string_view line; NextLine(lines, line);) {
    const std::string_view device = TakeWord(line);
    TakeWord(line);  // the type
    const uint64_t size = NumberAt(TakeWord(line));
    const uint64_t used = NumberAt(TakeWord(line));
    if (KeepsSwapInMemory(device) && size != kUnknown && used != kUnknown && used <= size) {
      free = AddCapped(free, KibibytesInBytes(size - used));
    }
  }
  CloseFileLines(lines);
  return free;
}

// A set of NUMA nodes, by their numbers, a bit each; a machine with more is
// taken as one without a bound by node. (Plain words, not std::bitset,
// whose checked members bring in the C++ library, which dice does without.)
constexpr size_t kMaxNodes = 1024;
struct NodeSet {
  uint64_t words[kMaxNodes / 64] = {};

  void Add(size_t node) { words[node / 64] |= uint64_t{1} << (node % 64); }
  bool Holds(size_t node) const { return (words[node / 64] >> (node % 64) & 1) != 0; }
  // Whether it holds a node that other does not.
  bool HoldsBeyond(const NodeSet& other) const {
    for (size_t i = 0; i < std::size(words); ++i) {
      if ((words[i] & ~other.words[i]) != 0) return true;
    }
    return false;
  }
};

// Reads a list of nodes such as "0-3,8", with blanks around it, into nodes;
// false where it is not such a list.
bool ReadNodeList(std::string_view text, NodeSet& nodes) {
  nodes = {};
  text = TakeWord(text);
  if (text.empty()) return false;
  while (!text.empty()) {
    std::string_view range = TakeField(text, ',');
    const std::string_view first = TakeField(range, '-');
    const uint64_t low = NumberAt(first);
    const uint64_t high = range.empty() ? low : NumberAt(range);
    if (low == kUnknown || high == kUnknown || low > high || high >= kMaxNodes) return false;
    for (uint64_t node = low; node <= high; ++node) nodes.Add(static_cast<size_t>(node));
  }
  return true;
}

// The nodes the process may take memory from: Mems_allowed_list of its
// status (its cpuset's mems, or numactl's binding).
bool ReadAllowedNodes(const char* status, NodeSet& nodes) {
  FileLines lines;
  if (!OpenFileLines(lines, status)) return false;
  bool read = false;
  for (std::string_view line; NextLine(lines, line);) {
    if (TakeField(line, ':') == "Mems_allowed_list") read = ReadNodeList(line, nodes);
  }
  CloseFileLines(lines);
  return read;
}

// The list of nodes on the first line of the file name of the folder dir.
bool ReadNodeListFile(int dir, const char* name, NodeSet& nodes) {
  FileLines lines;
  if (!OpenFileLines(lines, name, dir)) return false;
  std::string_view line;
  const bool read = NextLine(lines, line) && ReadNodeList(line, nodes);
  CloseFileLines(lines);
  return read;
}

// What node has free and in its file cache, in bytes, from
// "Node 0 MemFree:   123 kB" and its file lists; kUnknown where it cannot
// be read.
uint64_t NodeAvailable(int nodesDir, size_t node) {
  char name[48] = "node";
  const size_t digits = FormatDecimal(static_cast<int64_t>(node), name + 4);
  std::memcpy(name + 4 + digits, "/meminfo", sizeof "/meminfo");
  FileLines lines;
  if (!OpenFileLines(lines, name, nodesDir)) return kUnknown;
  uint64_t available = 0;
  bool freeRead = false;
  for (std::string_view line; NextLine(lines, line);) {
    TakeWord(line);  // "Node"
    TakeWord(line);  // its number
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    const std::string_view figure = TakeField(line, ':');
    const uint64_t bytes = KibibytesInBytes(NumberAt(line));
    if (bytes == kUnknown) continue;
    if (figure == "MemFree") freeRead = true;
    if (figure == "MemFree" || figure == "Active(file)" || figure == "Inactive(file)") {
      available = AddCapped(available, bytes);
    }
  }
  CloseFileLines(lines);
  return freeRead ? available : kUnknown;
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
  const Meminfo meminfo = ReadMeminfo(sources.meminfo);
  MachineMemory machine;
  machine.available = std::min(Available(meminfo), AllowedNodesAvailable(sources));
  if (meminfo.swapFree != kUnknown) {
    const uint64_t inMemory = FreeSwapInMemory(sources.swaps);
    machine.swapFree = meminfo.swapFree > inMemory ? meminfo.swapFree - inMemory : 0;
  }
  machine.swappiness = NumberInFile(AT_FDCWD, sources.swappiness);
  return machine;
}
