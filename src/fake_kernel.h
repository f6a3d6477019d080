#ifndef DICE_FAKE_KERNEL_H
#define DICE_FAKE_KERNEL_H

// For the tests: the kernel's files about memory, laid out in a scratch
// folder of their own, and the sources that name them there. A file not
// written does not exist, but vm.swappiness, which is 60 unless written.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "memory_room.h"
#include "scratch_folder.h"

inline constexpr uint64_t kMiB = uint64_t{1} << 20;
inline constexpr uint64_t kGiB = uint64_t{1} << 30;

// A number as a group's file holds it.
inline std::string Bytes(uint64_t bytes) { return std::to_string(bytes) + "\n"; }

// Files of the kernel: each one's path below the folder, and its text.
using KernelFiles = std::vector<std::pair<std::string, std::string>>;

class FakeKernel {
 public:
  FakeKernel() { Write("swappiness", "60\n"); }

  // Whether the folder could be made.
  bool Ready() const { return !scratch_.Path().empty(); }

  // Writes text at path below the folder, each @ in it replaced by the
  // folder's path; returns the whole path.
  std::string Write(const std::string& path, std::string text) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, scratch_.Path());
    const std::filesystem::path whole = std::filesystem::path(scratch_.Path()) / path;
    std::filesystem::create_directories(whole.parent_path());
    std::ofstream(whole) << text;
    return whole;
  }
  // Writes each of files.
  void Write(const KernelFiles& files) {
    for (const auto& [path, text] : files) Write(path, text);
  }

  // The whole path of path below the folder.
  std::string PathOf(const std::string& path) const { return scratch_.Path() + "/" + path; }

  // The sources: the files of those names below the folder, and the folder
  // "nodes" for the NUMA nodes.
  MemorySources Sources() {
    const char* const names[] = {"meminfo", "swaps", "swappiness", "status", "nodes", "mountinfo", "cgroup"};
    for (size_t i = 0; i < std::size(names); ++i) paths_[i] = PathOf(names[i]);
    return {.meminfo = paths_[0].c_str(),
            .swaps = paths_[1].c_str(),
            .swappiness = paths_[2].c_str(),
            .status = paths_[3].c_str(),
            .nodes = paths_[4].c_str(),
            .mountinfo = paths_[5].c_str(),
            .cgroup = paths_[6].c_str()};
  }

 private:
  ScratchFolder scratch_;
  std::string paths_[7];
};

#endif  // DICE_FAKE_KERNEL_H
