#ifndef DICE_MACHINE_MEMORY_TEXT_H
#define DICE_MACHINE_MEMORY_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel_figures.h"

// The texts of the kernel's files about the machine's memory, parsed into
// the figures they tell, a line at a time (file_lines.h gives the lines):
// /proc/meminfo and a NUMA node's meminfo, /proc/swaps, and the lists of
// nodes of /proc/self/status and /sys/devices/system/node.

// The figures of a meminfo file that tell what can be had, in bytes;
// kUnknown where the file does not tell them.
struct MemoryFigures {
  uint64_t available = kUnknown;     // MemAvailable
  uint64_t free = kUnknown;          // MemFree
  uint64_t buffers = kUnknown;       // Buffers
  uint64_t cached = kUnknown;        // Cached
  uint64_t shmem = kUnknown;         // Shmem: tmpfs and shared memory, in Cached
  uint64_t activeFile = kUnknown;    // Active(file)
  uint64_t inactiveFile = kUnknown;  // Inactive(file)
  uint64_t swapFree = kUnknown;      // SwapFree
};

// Takes the figure of a line of /proc/meminfo ("MemFree:  1024 kB") or of a
// node's meminfo ("Node 0 MemFree:  1024 kB").
void ParseMeminfoLine(std::string_view line, MemoryFigures& figures);

// Adds to freeInMemory the free swap, in bytes, of a line of /proc/swaps
// ("/dev/zram0  partition  8388604  1024  100", sizes in kibibytes) whose
// device keeps what it swaps in memory: a compressed RAM disk (zram) or a
// plain one (brd), where the list's pages, which do not compress, would
// take as much memory as they free. The heading and other devices add
// nothing.
void ParseSwapsLine(std::string_view line, uint64_t& freeInMemory);

// The figures of ZFS's cache (ARC) in /proc/spl/kstat/zfs/arcstats, in
// bytes; kUnknown where not told. OpenZFS shrinks it under pressure down to
// its floor, and the kernel does not count it in MemAvailable.
struct ArcFigures {
  uint64_t size = kUnknown;   // size
  uint64_t floor = kUnknown;  // c_min
};

// Takes the figure of a line of arcstats: "size  4  8589934592" (its name,
// type and value).
void ParseArcstatsLine(std::string_view line, ArcFigures& figures);

// A set of NUMA nodes, by their numbers, a bit each; a machine with more is
// taken as one without a bound by node. (Plain words, not std::bitset,
// whose checked members bring in the C++ library, which dice does without.)
inline constexpr size_t kMaxNodes = 1024;
struct NodeSet {
  uint64_t words[kMaxNodes / 64] = {};

  void Add(size_t node) { words[node / 64] |= uint64_t{1} << (node % 64); }
  bool Holds(size_t node) const { return (words[node / 64] >> (node % 64) & 1) != 0; }
  // Whether it holds a node that other does not.
  bool HoldsBeyond(const NodeSet& other) const;
  // Keeps only the nodes that other holds too.
  void KeepOnly(const NodeSet& other);
};

// Reads a list of nodes such as "0-3,8", with blanks around it, into nodes;
// false where it is not such a list, or names a node of kMaxNodes or more.
bool ParseNodeList(std::string_view text, NodeSet& nodes);

// The nodes the process may take memory from, as its status tells them.
struct AllowedNodes {
  NodeSet nodes;
  bool read = false;
};

// Takes the nodes of the line Mems_allowed_list of /proc/self/status (its
// cpuset's mems); other lines tell nothing of them.
void ParseStatusLine(std::string_view line, AllowedNodes& allowed);

#endif  // DICE_MACHINE_MEMORY_TEXT_H
