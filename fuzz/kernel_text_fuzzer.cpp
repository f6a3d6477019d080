// Drives the parsers of the kernel's texts about memory with arbitrary
// text, and the whole reckoning of the room with arbitrary sets of the
// kernel's files, and checks what a fault would break: no crash, no
// undefined behaviour and no leak (the sanitizers watch for those); a
// number parsed reads back from its text; a list of nodes, a meminfo and a
// mount point written back from what was parsed parse to the same; and the
// room is never above a limit that was read: the machine's available
// memory, or a control group's memory limit, with the free swap.
//
// Every input is text to every parser. An input that begins with "== " is
// also a set of files, as fake_kernel.h writes them: each line "== PATH"
// begins the file PATH below the fake kernel's folder, whose text runs to
// the next such line (an @ in it stands for the folder's path).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "control_group_text.h"
#include "fake_kernel.h"
#include "file_lines.h"
#include "kernel_figures.h"
#include "machine_memory_text.h"
#include "memory_room.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of text, where there is one, is the digits there
// without their leading zeros; where it is unknown, there are none, or
// they are past the largest known number.
void CheckNumber(std::string_view text) {
  const uint64_t number = NumberAt(text);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  size_t length = 0;
  while (length < text.size() && IsDigit(text[length])) ++length;
  std::string_view digits = text.substr(0, length);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (number != kUnknown) {
    Require(std::to_string(number) == digits);
    return;
  }
  const std::string_view largestKnown = "18446744073709551614";
  Require(digits.empty() || digits.size() > largestKnown.size() ||
          (digits.size() == largestKnown.size() && digits > largestKnown));
}

// A list of nodes parsed is written back node by node and parses to the
// same nodes.
void CheckNodeList(std::string_view text) {
  NodeSet nodes;
  if (!ParseNodeList(text, nodes)) return;
  std::string written;
  for (size_t node = 0; node < kMaxNodes; ++node) {
    if (!nodes.Holds(node)) continue;
    if (!written.empty()) written += ',';
    written += std::to_string(node);
  }
  Require(!written.empty());
  NodeSet again;
  Require(ParseNodeList(written, again));
  Require(!nodes.HoldsBeyond(again) && !again.HoldsBeyond(nodes));
}

// The figures of a meminfo are whole kibibytes, and written back, as
// /proc/meminfo and as a node's meminfo, parse to the same.
void CheckMeminfo(std::string_view text) {
  MemoryFigures figures;
  ParseTextLines(text, figures, ParseMeminfoLine);
  const std::pair<const char*, uint64_t MemoryFigures::*> named[] = {
      {"MemAvailable", &MemoryFigures::available},
      {"MemFree", &MemoryFigures::free},
      {"Buffers", &MemoryFigures::buffers},
      {"Cached", &MemoryFigures::cached},
      {"Shmem", &MemoryFigures::shmem},
      {"Active(file)", &MemoryFigures::activeFile},
      {"Inactive(file)", &MemoryFigures::inactiveFile},
      {"SwapFree", &MemoryFigures::swapFree}};
  for (const char* prefix : {"", "Node 7 "}) {
    std::string written;
    for (const auto& [name, figure] : named) {
      if (figures.*figure == kUnknown) continue;
      Require(figures.*figure % 1024 == 0);
      written += std::string(prefix) + name + ":  " + std::to_string(figures.*figure / 1024) + " kB\n";
    }
    MemoryFigures again;
    ParseTextLines(std::string_view(written), again, ParseMeminfoLine);
    for (const auto& [name, figure] : named) Require(again.*figure == figures.*figure);
  }
}

// A group named is a path, and lies in the text.
void CheckGroups(std::string_view text, const ProcessGroups& groups) {
  for (const GroupPath* group : {&groups.unified, &groups.memory}) {
    if (!group->named) continue;
    Require(group->length <= kMaxGroupPath && group->View().starts_with('/'));
    Require(text.find(group->View()) != std::string_view::npos);
  }
}

// The mount table's escape of a path.
std::string Escaped(std::string_view path) {
  std::string escaped;
  for (const char c : path) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      const auto byte = static_cast<unsigned char>(c);
      escaped += {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + (byte >> 3 & 7)),
                  static_cast<char>('0' + (byte & 7))};
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The mount chosen for a group holds it, and its mount point, escaped in a
// line of its own, is chosen again.
void CheckMounts(std::string_view text, const ProcessGroups& groups) {
  MountSearch search;
  search.unified.sought = true;
  search.unified.path = groups.unified.named ? groups.unified.View() : "/job";
  search.memory.sought = true;
  search.memory.path = groups.memory.named ? groups.memory.View() : "/";
  ParseTextLines(text, search, ParseMountinfoLine);
  for (const GroupMounts* mounts : {&search.unified, &search.memory}) {
    Require(mounts->count <= kMaxGroupMounts);
    const GroupMount* const chosen = ChosenMount(*mounts);
    if (chosen == nullptr) continue;
    Require(chosen->rootLength <= mounts->path.size());
    const std::string line = "1 1 0:1 / " + Escaped(chosen->mountPoint) + " rw - cgroup2 cgroup2 rw\n";
    MountSearch again;
    again.unified.sought = true;
    again.unified.path = "/";
    ParseTextLines(std::string_view(line), again, ParseMountinfoLine);
    const GroupMount* const found = ChosenMount(again.unified);
    Require(found != nullptr && std::string_view(found->mountPoint) == chosen->mountPoint);
    ReleaseMountSearch(again);
  }
  ReleaseMountSearch(search);
}

void CheckParsers(std::string_view text) {
  CheckNumber(text);
  CheckNodeList(text);
  CheckMeminfo(text);
  uint64_t freeInMemory = 0;
  ParseTextLines(text, freeInMemory, ParseSwapsLine);
  AllowedNodes allowed;
  ParseTextLines(text, allowed, ParseStatusLine);
  ArcFigures arc;
  ParseTextLines(text, arc, ParseArcstatsLine);
  ProcessGroups groups;
  ParseTextLines(text, groups, ParseCgroupLine);
  CheckGroups(text, groups);
  CheckMounts(text, groups);
  GroupStat stat;
  ParseTextLines(text, stat, ParseMemoryStatLine);
  std::string_view words = text;
  while (!words.empty()) Require(TakeWord(words).find_first_of(" \t") == std::string_view::npos);
}

// The files of a set, each path with its text.
KernelFiles FilesOf(std::string_view input) {
  KernelFiles files;
  while (input.starts_with("== ")) {
    input.remove_prefix(3);
    const std::string_view path = TakeField(input, '\n');
    const size_t next = input.starts_with("== ") ? 0 : input.find("\n== ");
    const size_t end = next == std::string_view::npos ? input.size() : next == 0 ? 0 : next + 1;
    files.emplace_back(path, input.substr(0, end));
    input.remove_prefix(end);
  }
  return files;
}

// Whether a path lies below the folder, whatever folder it is put in: not
// absolute, and without a step up.
bool StaysBelow(std::string_view path) {
  if (path.empty() || path.starts_with('/') || path.size() > 512 ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  while (!path.empty()) {
    if (TakeField(path, '/') == "..") return false;
  }
  return true;
}

// The text of the file at path where it is a file; "" and false where not.
bool ReadFile(const std::string& path, std::string& text) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// The number in a group's file, where it is short enough to be read whole;
// kUnknown where not.
uint64_t ShortNumberIn(const std::string& path) {
  std::string text;
  return ReadFile(path, text) && text.size() <= kMaxNumberFile ? NumberAt(text) : kUnknown;
}

// The least of the v2 memory limits of the process's group (the root
// where it is not named) and of those above it, where the files set them
// plainly: the table's one cgroup2 mount that of the root "/" at a path
// below the folder written without escapes, and no later mount there.
// kUnknown where they do not, or set none.
uint64_t PlainGroupLimit(const std::string& folder) {
  std::string cgroup;
  std::string mountinfo;
  if (!ReadFile(folder + "/mountinfo", mountinfo)) return kUnknown;
  ProcessGroups groups;
  if (ReadFile(folder + "/cgroup", cgroup)) ParseTextLines(std::string_view(cgroup), groups, ParseCgroupLine);
  std::string_view path = groups.unified.named ? groups.unified.View() : "/";
  for (std::string_view rest = path; !rest.empty();) {
    if (TakeField(rest, '/') == "..") return kUnknown;
  }
  std::string mountPoint;
  size_t mounts = 0;
  std::string_view table = mountinfo;
  while (!table.empty()) {
    std::string_view line = TakeField(table, '\n');
    for (int field = 0; field < 3; ++field) TakeField(line, ' ');
    const std::string_view root = TakeField(line, ' ');
    const std::string_view point = TakeField(line, ' ');
    if (point == mountPoint) mountPoint.clear();  // covered
    while (!line.empty() && TakeField(line, ' ') != "-") {
    }
    if (TakeField(line, ' ') != "cgroup2") continue;
    ++mounts;
    if (root == "/" && point.starts_with(folder + "/") && point.find('\\') == std::string_view::npos) {
      mountPoint = point;
    }
  }
  if (mounts != 1 || mountPoint.empty()) return kUnknown;
  uint64_t limit = kUnknown;
  std::string level = mountPoint;
  path.remove_prefix(1);
  while (true) {
    std::error_code error;
    if (!std::filesystem::is_directory(level, error)) break;
    limit = std::min({limit, ShortNumberIn(level + "/memory.max"), ShortNumberIn(level + "/memory.high")});
    while (path.starts_with('/')) path.remove_prefix(1);
    const std::string_view name = TakeField(path, '/');
    if (name.empty() || name == "." || name.size() > 255) break;
    level += "/" + std::string(name);
  }
  return limit;
}

// The room of a set of files is no more than the machine's available
// memory, or a group's limit, that they tell, with the free swap.
void CheckRoom(const KernelFiles& files) {
  FakeKernel kernel;
  if (!kernel.Ready()) return;
  for (const auto& [path, text] : files) {
    if (StaysBelow(path)) kernel.Write(path, text);
  }
  const MemorySources sources = kernel.Sources();
  const uint64_t room = MemoryRoom(sources);
  const std::string folder = kernel.PathOf("");
  MemoryFigures meminfo;
  std::string text;
  if (ReadFile(folder + "meminfo", text)) ParseTextLines(std::string_view(text), meminfo, ParseMeminfoLine);
  // The free swap: SwapFree, or else sysinfo's.
  uint64_t swap = meminfo.swapFree;
  struct sysinfo system = {};
  if (swap == kUnknown && sources.systemInfo(&system) == 0 && system.mem_unit != 0) {
    swap =
        system.freeswap > kUnknown / system.mem_unit ? kUnknown : uint64_t{system.freeswap} * system.mem_unit;
  }
  if (swap == kUnknown) swap = 0;
  // ZFS's cache above its floor, which the machine's memory takes in.
  ArcFigures arc;
  if (ReadFile(folder + "arcstats", text)) ParseTextLines(std::string_view(text), arc, ParseArcstatsLine);
  const uint64_t arcRoom =
      arc.size != kUnknown && arc.floor != kUnknown && arc.size > arc.floor ? arc.size - arc.floor : 0;
  Require(room <= AddCapped(AddCapped(meminfo.available, arcRoom), swap));
  Require(room <= AddCapped(PlainGroupLimit(folder.substr(0, folder.size() - 1)), swap));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckParsers(input);
  if (!input.starts_with("== ")) return 0;
  const KernelFiles files = FilesOf(input);
  for (const auto& [path, text] : files) CheckParsers(text);
  CheckRoom(files);
  return 0;
}
