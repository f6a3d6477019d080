#ifndef DICE_FAKE_KERNEL_H
#define DICE_FAKE_KERNEL_H

// For the tests and the fuzzer: the kernel's files about memory, laid out
// in a scratch folder of their own, and the sources that name them there. A
// file not written does not exist, but vm.swappiness, which is 60 unless
// written. sysinfo(2) and get_mempolicy(2) answer from the files "sysinfo"
// (free memory, buffers and free swap in units, and the unit's bytes:
// "1024 0 0 4096") and "mempolicy" (the mode and its list of nodes, as a
// number and a list: "2 0-1"), and fail where those are not written. One
// fake kernel answers them at a time: the last made.
//
// Where the environment names a folder in DICE_FUZZ_CORPUS, each fake
// kernel leaves there the files written to it, as an input of the kernel
// texts' fuzzer (fuzz/kernel_text_fuzzer.cpp), where they are no more than
// kMaxCorpusInput bytes: its seeds are the tests' own files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "kernel_figures.h"
#include "machine_memory_text.h"
#include "memory_room.h"
#include "scratch_folder.h"

inline constexpr size_t kMaxCorpusInput = 16 << 10;

inline constexpr uint64_t kMiB = uint64_t{1} << 20;
inline constexpr uint64_t kGiB = uint64_t{1} << 30;

// A number as a group's file holds it.
inline std::string Bytes(uint64_t bytes) { return std::to_string(bytes) + "\n"; }

// A size as the kernel's tables give it, in kibibytes.
inline std::string Kibibytes(uint64_t bytes) { return std::to_string(bytes >> 10) + " kB"; }

// Files of the kernel: each one's path below the folder, and its text.
using KernelFiles = std::vector<std::pair<std::string, std::string>>;

// The files as one text, the fuzzer's input: each file's path on a line of
// its own after "== ", then its text, which ends in a line feed.
inline std::string FileSetText(const KernelFiles& files) {
  std::string text;
  for (const auto& [path, fileText] : files) {
    text.append("== ").append(path).append("\n").append(fileText);
    if (!fileText.empty() && fileText.back() != '\n') text += '\n';
  }
  return text;
}

class FakeKernel {
 public:
  FakeKernel() {
    answering_ = this;
    Write("swappiness", "60\n");
  }
  ~FakeKernel() {
    if (answering_ == this) answering_ = nullptr;
    const char* const corpus = std::getenv("DICE_FUZZ_CORPUS");
    if (corpus == nullptr) return;
    const std::string text = FileSetText(written_);
    if (text.size() > kMaxCorpusInput) return;
    char name[17];
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(text));
    std::ofstream(std::filesystem::path(corpus) / name, std::ios::binary) << text;
  }
  FakeKernel(const FakeKernel&) = delete;
  FakeKernel& operator=(const FakeKernel&) = delete;

  // Whether the folder could be made.
  bool Ready() const { return !scratch_.Path().empty(); }

  // Writes text at path below the folder, each @ in it replaced by the
  // folder's path; returns the whole path. Nothing is written where a
  // folder of the path cannot be made (a file has its name).
  std::string Write(const std::string& path, std::string text) {
    written_.emplace_back(path, text);
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, scratch_.Path());
    const std::filesystem::path whole = std::filesystem::path(scratch_.Path()) / path;
    std::error_code error;
    std::filesystem::create_directories(whole.parent_path(), error);
    std::ofstream(whole, std::ios::binary) << text;
    return whole;
  }
  // Writes each of files.
  void Write(const KernelFiles& files) {
    for (const auto& [path, text] : files) Write(path, text);
  }

  // The whole path of path below the folder.
  std::string PathOf(const std::string& path) const { return scratch_.Path() + "/" + path; }

  // The sources: the files of those names below the folder, the folder
  // "nodes" for the NUMA nodes, and the answers of sysinfo(2) and
  // get_mempolicy(2).
  MemorySources Sources() {
    const char* const names[] = {"meminfo", "swaps",     "swappiness", "status",
                                 "nodes",   "mountinfo", "cgroup",     "arcstats"};
    for (size_t i = 0; i < std::size(names); ++i) paths_[i] = PathOf(names[i]);
    return {.meminfo = paths_[0].c_str(),
            .swaps = paths_[1].c_str(),
            .swappiness = paths_[2].c_str(),
            .status = paths_[3].c_str(),
            .nodes = paths_[4].c_str(),
            .mountinfo = paths_[5].c_str(),
            .cgroup = paths_[6].c_str(),
            .arcstats = paths_[7].c_str(),
            .systemInfo = SystemInfo,
            .memoryPolicy = MemoryPolicy};
  }

 private:
  // The first line of the file name of the fake kernel that answers;
  // false where there is no such file.
  static bool AnswerIn(const char* name, std::string& text) {
    if (answering_ == nullptr) return false;
    std::ifstream file(answering_->PathOf(name));
    if (!file) return false;
    std::getline(file, text);
    return true;
  }

  static int SystemInfo(struct sysinfo* info) {
    std::string text;
    if (!AnswerIn("sysinfo", text)) return -1;
    std::string_view words = text;
    *info = {};
    info->freeram = static_cast<unsigned long>(NumberAt(TakeWord(words)));
    info->bufferram = static_cast<unsigned long>(NumberAt(TakeWord(words)));
    info->freeswap = static_cast<unsigned long>(NumberAt(TakeWord(words)));
    info->mem_unit = static_cast<unsigned>(NumberAt(TakeWord(words)));
    return 0;
  }

  static long MemoryPolicy(int* mode, unsigned long* nodeMask, unsigned long maxNode) {
    std::string text;
    NodeSet nodes;
    if (!AnswerIn("mempolicy", text)) return -1;
    std::string_view words = text;
    *mode = static_cast<int>(NumberAt(TakeWord(words)));
    if (!ParseNodeList(words, nodes)) nodes = {};
    constexpr size_t kLongBits = 8 * sizeof(unsigned long);
    for (size_t node = 0; node + 1 < maxNode && node < kMaxNodes; ++node) {
      if (node % kLongBits == 0) nodeMask[node / kLongBits] = 0;
      if (nodes.Holds(node)) nodeMask[node / kLongBits] |= 1UL << (node % kLongBits);
    }
    return 0;
  }

  inline static FakeKernel* answering_ = nullptr;
  ScratchFolder scratch_;
  std::string paths_[8];
  KernelFiles written_;
};

#endif  // DICE_FAKE_KERNEL_H
