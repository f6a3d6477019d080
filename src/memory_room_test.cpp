#include "memory_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_kernel.h"

namespace {

constexpr uint64_t kUnknown = UINT64_MAX;

// The kernel's figures: 4000000 KiB available with the free swap.
const std::string kMeminfo =
    "MemTotal:       24000000 kB\nMemFree:         2000000 kB\n"
    "MemAvailable:    3000000 kB\nSwapTotal:       1000000 kB\n"
    "SwapFree:        1000000 kB\n";
constexpr uint64_t kMeminfoRoom = uint64_t{4000000} * 1024;
// Its free swap, which a group counts where the kernel does not account
// swap to groups (no swap files), as the group may then use all of it.
constexpr uint64_t kMeminfoSwap = uint64_t{1000000} * 1024;

// A mount table line for a cgroup v2 hierarchy, mounted below the scratch
// folder (@), and others.
const std::string kUnifiedMount = "30 23 0:26 / @/unified rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
const std::string kOtherMounts =
    "23 1 8:1 / / rw,relatime - ext4 /dev/vda rw\n"
    "33 32 0:30 / @/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// The files a case gives: the kernel's figures, the mount table, the
// process's lines of /proc/self/cgroup, and the groups' own files.
struct RoomCase {
  const char* what;
  std::string meminfo;
  std::string mounts;
  std::string groups;
  KernelFiles files;
  uint64_t room;
};

// Lays out each case's files in a fake kernel of its own and expects its
// room.
void ExpectRooms(const std::vector<RoomCase>& cases) {
  for (const RoomCase& c : cases) {
    FakeKernel kernel;
    ASSERT_TRUE(kernel.Ready());
    kernel.Write(c.files);
    kernel.Write("meminfo", c.meminfo);
    kernel.Write("mountinfo", c.mounts);
    kernel.Write("cgroup", c.groups);
    EXPECT_EQ(MemoryRoom(kernel.Sources()), c.room) << c.what;
  }
}

TEST(MemoryRoomTest, IsTheTightestOfTheKernelsFiguresAndTheGroupLimits) {
  ExpectRooms({
      {"available memory and free swap, no groups", kMeminfo, kOtherMounts, "0::/\n", {}, kMeminfoRoom},
      {"nothing that can be read", "MemTotal: 100 kB\n", "", "", {}, kUnknown},
      {"the group's limit is tighter",
       kMeminfo,
       kOtherMounts + kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "31457280\n"}},
       70 * kMiB + kMeminfoSwap},
      {"the kernel's figures are tighter",
       "MemAvailable:   10240 kB\nSwapFree:  0 kB\n",
       kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "0\n"}},
       10 * kMiB},
  });
}

// The rules of the room, each in a table of cases over the kernel's files,
// both ways: a list that fits the room, and one that does not.
struct RuleCase {
  const char* what;
  KernelFiles files;
  uint64_t list;  // bytes
  bool fits;
};

void ExpectLists(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    FakeKernel kernel;
    ASSERT_TRUE(kernel.Ready());
    kernel.Write(c.files);
    const uint64_t room = MemoryRoom(kernel.Sources());
    EXPECT_EQ(room >= c.list, c.fits)
        << c.what << ": a room of " << room << " bytes for a list of " << c.list;
  }
}

// A meminfo of available memory and free swap.
std::string Meminfo(uint64_t available, uint64_t swapFree = 0) {
  return "MemTotal: " + Kibibytes(64 * kGiB) + "\nMemAvailable: " + Kibibytes(available) +
         "\nSwapFree: " + Kibibytes(swapFree) + "\n";
}

// The files of a v2 group: the process's group at path below the root
// mounted at @/unified, the files given, and a machine of meminfo.
KernelFiles V2Group(const std::string& path, const std::string& meminfo, KernelFiles files) {
  files.emplace_back("meminfo", meminfo);
  files.emplace_back("mountinfo", kUnifiedMount);
  files.emplace_back("cgroup", "0::" + path + "\n");
  return files;
}

// v2's memory.stat is flushed a while later: right after a large file is
// deleted it can tell more cache than the group uses. No more than the
// usage is reclaimable.
TEST(MemoryRoomRulesTest, CountsNoMoreCacheThanTheGroupUses) {
  const KernelFiles files =
      V2Group("/job", Meminfo(16 * kGiB),
              {{"unified/job/memory.max", Bytes(kGiB)},
               {"unified/job/memory.current", Bytes(512 * kMiB)},
               {"unified/job/memory.stat", "active_file " + std::to_string(2 * kGiB) + "\n"}});
  ExpectLists({
      {"a list within the limit", files, 768 * kMiB, true},
      {"a list past it", files, 2 * kGiB, false},
  });
}

// A covered mount is dropped from the table of candidates, so that mounts
// stacked at the same place never fill it and hide the one in view.
TEST(MemoryRoomRulesTest, FindsTheMountInViewUnderManyStacked) {
  std::string stacked;
  for (int i = 0; i < 9; ++i) {
    stacked += std::to_string(30 + i) + " 23 0:26 / @/unified rw - cgroup2 cgroup2 rw\n";
  }
  const KernelFiles files = {{"meminfo", Meminfo(16 * kGiB)},
                             {"mountinfo", stacked},
                             {"cgroup", "0::/job\n"},
                             {"unified/job/memory.max", Bytes(kGiB)},
                             {"unified/job/memory.current", Bytes(0)}};
  ExpectLists({
      {"nine stacked cgroup2 mounts: a list within the limit", files, 768 * kMiB, true},
      {"nine stacked cgroup2 mounts: a list past it", files, 2 * kGiB, false},
  });
}

// A number file is read to its end, however many leading zeros it has.
TEST(MemoryRoomRulesTest, ReadsANumberFileToItsEnd) {
  const KernelFiles files = V2Group("/job", Meminfo(16 * kGiB),
                                    {{"unified/job/memory.max", std::string(100, '0') + Bytes(kGiB)},
                                     {"unified/job/memory.current", Bytes(0)}});
  ExpectLists({
      {"a limit after 100 zeros: a list within it", files, 512 * kMiB, true},
      {"a limit after 100 zeros: a list past it", files, 2 * kGiB, false},
  });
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
