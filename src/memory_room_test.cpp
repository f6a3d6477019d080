#include "memory_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kUnknown = UINT64_MAX;

// The kernel's figures: 4000000 KiB available with the free swap.
const std::string kMeminfo =
    "MemTotal:       24000000 kB\nMemFree:         2000000 kB\n"
    "MemAvailable:    3000000 kB\nSwapTotal:       1000000 kB\n"
    "SwapFree:        1000000 kB\n";
constexpr uint64_t kMeminfoRoom = uint64_t{4000000} * 1024;

// Mount table lines for a cgroup v2 and a v1 memory hierarchy, mounted
// below the scratch folder (@).
const std::string kUnifiedMount = "30 23 0:26 / @/unified rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
const std::string kMemoryMount = "36 32 0:33 / @/memory rw,relatime shared:15 - cgroup cgroup rw,memory\n";
const std::string kOtherMounts =
    "23 1 8:1 / / rw,relatime - ext4 /dev/vda rw\n"
    "33 32 0:30 / @/cpu rw,relatime - cgroup cgroup rw,cpu\n";

class MemoryRoomTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dice-memory-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(scratch_); }

  // Writes text at path below a folder of the scratch folder, each @ in it
  // replaced by that folder; returns the whole path.
  std::string Write(const std::string& folder, const std::string& path, std::string text) {
    const std::string root = scratch_ + "/" + folder;
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
    const std::filesystem::path whole = std::filesystem::path(root) / path;
    std::filesystem::create_directories(whole.parent_path());
    std::ofstream(whole) << text;
    return whole;
  }

  std::string scratch_;
};

TEST_F(MemoryRoomTest, IsTheTightestOfTheKernelsFiguresAndTheGroupLimits) {
  const struct {
    const char* what;
    std::string meminfo;
    std::string mounts;
    std::string groups;  // the process's lines of /proc/self/cgroup
    std::vector<std::pair<std::string, std::string>> files;
    uint64_t room;
  } cases[] = {
      {"available memory and free swap, no groups", kMeminfo, kOtherMounts, "0::/\n", {}, kMeminfoRoom},
      {"nothing that can be read", "MemTotal: 100 kB\n", "", "", {}, kUnknown},
      {"v2: the limit of the process's own group",
       kMeminfo,
       kOtherMounts + kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "31457280\n"}},
       70 * kMiB},
      {"v2: the limit of a group above, the process's own unlimited",
       kMeminfo,
       kUnifiedMount,
       "0::/a/b\n",
       {{"unified/a/memory.max", "52428800\n"},
        {"unified/a/memory.current", "47185920\n"},
        {"unified/a/b/memory.max", "max\n"},
        {"unified/a/b/memory.current", "10485760\n"}},
       5 * kMiB},
      {"v2: a group already past its limit",
       kMeminfo,
       kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "1048576\n"}, {"unified/app/memory.current", "2097152\n"}},
       0},
      {"v2: a container's own group mounted as the root",
       kMeminfo,
       "30 23 0:26 /docker/1a2b @/unified rw - cgroup2 cgroup2 rw\n",
       "0::/docker/1a2b\n",
       {{"unified/memory.max", "67108864\n"}, {"unified/memory.current", "16777216\n"}},
       48 * kMiB},
      {"v2: the kernel's figures are tighter",
       "MemAvailable:   10240 kB\nSwapFree:  0 kB\n",
       kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "0\n"}},
       10 * kMiB},
      {"v1: the memory controller's limit",
       kMeminfo,
       kOtherMounts + kMemoryMount,
       "4:memory:/job\n3:cpu:/\n0::/\n",
       {{"memory/job/memory.limit_in_bytes", "209715200\n"},
        {"memory/job/memory.usage_in_bytes", "52428800\n"},
        {"memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"memory/memory.usage_in_bytes", "8589934592\n"}},
       150 * kMiB},
      {"v1: no limit set",
       kMeminfo,
       kMemoryMount,
       "4:cpuacct,memory:/job\n",
       {{"memory/job/memory.limit_in_bytes", "9223372036854771712\n"},
        {"memory/job/memory.usage_in_bytes", "1073741824\n"}},
       kMeminfoRoom},
      {"v1: memory on a hierarchy of its own, the group's limit in another",
       kMeminfo,
       kMemoryMount + kOtherMounts,
       "5:cpu:/job\n4:memory:/\n",
       {{"memory/memory.limit_in_bytes", "9223372036854771712\n"}, {"memory/memory.usage_in_bytes", "0\n"}},
       kMeminfoRoom},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string folder = "case" + std::to_string(index++);
    for (const auto& [path, text] : c.files) Write(folder, path, text);
    const std::string meminfo = Write(folder, "meminfo", c.meminfo);
    const std::string mountinfo = Write(folder, "mountinfo", c.mounts);
    const std::string cgroup = Write(folder, "cgroup", c.groups);
    EXPECT_EQ(MemoryRoom({meminfo.c_str(), mountinfo.c_str(), cgroup.c_str()}), c.room) << c.what;
  }
}

// The files of this machine are read: some room, no more than its memory
// and swap.
TEST(MachineMemoryRoomTest, ReadsThisMachinesFigures) {
  uint64_t totalKibibytes = 0;
  std::ifstream meminfo("/proc/meminfo");
  for (std::string name, unit; meminfo >> name;) {
    uint64_t kibibytes = 0;
    meminfo >> kibibytes >> unit;
    if (name == "MemTotal:" || name == "SwapTotal:") totalKibibytes += kibibytes;
  }
  ASSERT_GT(totalKibibytes, 0u);
  const uint64_t room = MemoryRoom();
  EXPECT_GT(room, 0u);
  EXPECT_LE(room, totalKibibytes * 1024);
}

}  // namespace
