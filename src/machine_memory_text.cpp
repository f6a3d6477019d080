/*
 * Parses kernel text one line at a time into figures the caller holds, so a file is read by
 * passing its lines in turn with the same target. Lines with other names leave the target as it
 * was. ParseStatusLine hands its list to ParseNodeList, whose NodeSet the set operations then
 * compare or narrow a word at a time.
 */
#include "machine_memory_text.h"

#include <iterator>

void ParseMeminfoLine(std::string_view line, MemoryFigures& figures) {
  if (line.starts_with("Node ")) {
    TakeWord(line);  // "Node"
    TakeWord(line);  // its number
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  }
  // The name is compared whole, so ShmemHugePages is not taken for Shmem. A name without a
  // readable number sets its figure to kUnknown.
  const std::string_view name = TakeField(line, ':');
  const uint64_t bytes = KibibytesInBytes(NumberAt(line));
  if (name == "MemAvailable") figures.available = bytes;
  if (name == "MemFree") figures.free = bytes;
  if (name == "Buffers") figures.buffers = bytes;
  if (name == "Cached") figures.cached = bytes;
  if (name == "Shmem") figures.shmem = bytes;
  if (name == "Active(file)") figures.activeFile = bytes;
  if (name == "Inactive(file)") figures.inactiveFile = bytes;
  if (name == "SwapFree") figures.swapFree = bytes;
}

namespace {

bool KeepsSwapInMemory(std::string_view device) {
  return device.starts_with("/dev/zram") || device.starts_with("/dev/ram");
}

}  // namespace

void ParseSwapsLine(std::string_view line, uint64_t& freeInMemory) {
  const std::string_view device = TakeWord(line);
  TakeWord(line);  // the type
  const uint64_t size = NumberAt(TakeWord(line));
  const uint64_t used = NumberAt(TakeWord(line));
  // The check of used against size keeps the subtraction from wrapping: 100 used of 200 adds 100
  // KiB, 200 used of 100 adds nothing.
  if (KeepsSwapInMemory(device) && size != kUnknown && used != kUnknown && used <= size) {
    freeInMemory = AddCapped(freeInMemory, KibibytesInBytes(size - used));
  }
}

void ParseArcstatsLine(std::string_view line, ArcFigures& figures) {
  const std::string_view name = TakeWord(line);
  TakeWord(line);  // the type
  const uint64_t bytes = NumberAt(TakeWord(line));
  if (name == "size") figures.size = bytes;
  if (name == "c_min") figures.floor = bytes;
}

void NodeSet::KeepOnly(const NodeSet& other) {
  for (size_t i = 0; i < std::size(words); ++i) words[i] &= other.words[i];
}

bool NodeSet::HoldsBeyond(const NodeSet& other) const {
  for (size_t i = 0; i < std::size(words); ++i) {
    if ((words[i] & ~other.words[i]) != 0) return true;
  }
  return false;
}

// Check the result before using nodes: on false it may still hold earlier items, as node 0 for
// "0,1024".
bool ParseNodeList(std::string_view text, NodeSet& nodes) {
  nodes = {};
  text = TakeWord(text);
  if (text.empty()) return false;
  while (!text.empty()) {
    std::string_view range = TakeField(text, ',');
    const std::string_view first = TakeField(range, '-');
    const uint64_t low = NumberAt(first);
    const uint64_t high = range.empty() ? low : NumberAt(range);
    // The bound on high comes before the loop, as Add does not check its index into words.
    if (low == kUnknown || high == kUnknown || low > high || high >= kMaxNodes) return false;
    for (uint64_t node = low; node <= high; ++node) nodes.Add(static_cast<size_t>(node));
  }
  return true;
}

void ParseStatusLine(std::string_view line, AllowedNodes& allowed) {
  if (TakeField(line, ':') == "Mems_allowed_list") allowed.read = ParseNodeList(line, allowed.nodes);
}
