#include "control_groups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_kernel.h"

namespace {

// v1's "no limit": PAGE_COUNTER_MAX pages.
const std::string kNoV1Limit = "9223372036854771712\n";

// Mount table lines for a cgroup v2 and a v1 memory hierarchy, mounted
// below the fake kernel's folder (@).
const std::string kUnifiedMount = "30 23 0:26 / @/unified rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
const std::string kMemoryMount = "36 32 0:33 / @/memory rw,relatime shared:15 - cgroup cgroup rw,memory\n";

const std::string kOtherMounts =
    "23 1 8:1 / / rw,relatime - ext4 /dev/vda rw\n"
    "33 32 0:30 / @/cpu rw,relatime - cgroup cgroup rw,cpu\n";

// A machine with 10 GiB available, the free swap given, and the swappiness
// given.
MachineMemory Machine(uint64_t swapFree, uint64_t swappiness = 60) {
  return {10 * kGiB, swapFree, swappiness};
}
// One with 1 GiB of free swap.
const MachineMemory kMachine = Machine(kGiB);

struct GroupCase {
  const char* what;
  MachineMemory machine;
  std::string mounts;
  std::string groups;
  KernelFiles files;
  uint64_t room;
};

void ExpectGroupRooms(const std::vector<GroupCase>& cases) {
  for (const GroupCase& c : cases) {
    FakeKernel kernel;
    ASSERT_TRUE(kernel.Ready());
    kernel.Write(c.files);
    kernel.Write("mountinfo", c.mounts);
    kernel.Write("cgroup", c.groups);
    EXPECT_EQ(ControlGroupRoom(kernel.Sources(), c.machine), c.room) << c.what;
  }
}

// A v2 group "job" with a memory limit of limit and no usage, and the swap
// files given.
KernelFiles V2Job(const std::string& limit, const KernelFiles& more = {}) {
  KernelFiles files = {{"unified/job/memory.max", limit}, {"unified/job/memory.current", Bytes(0)}};
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

// A v1 group "job" with a memory limit of limit and no usage, and the files
// given.
KernelFiles V1Job(const std::string& limit, const KernelFiles& more = {}) {
  KernelFiles files = {{"memory/job/memory.limit_in_bytes", limit},
                       {"memory/job/memory.usage_in_bytes", Bytes(0)}};
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

// The room under the limit of each group from the process's own up to the
// highest one mounted, plus the machine's free swap that the groups do not
// account; no more than the machine has.
TEST(ControlGroupRoomTest, BindsByTheLimitOfEveryGroupMounted) {
  ExpectGroupRooms({
      {"v2: the limit of the process's own group",
       kMachine,
       kOtherMounts + kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "31457280\n"}},
       70 * kMiB + kGiB},
      {"v2: the limit of a group above, the process's own unlimited",
       kMachine,
       kUnifiedMount,
       "0::/a/b\n",
       {{"unified/a/memory.max", "52428800\n"},
        {"unified/a/memory.current", "47185920\n"},
        {"unified/a/b/memory.max", "max\n"},
        {"unified/a/b/memory.current", "10485760\n"}},
       5 * kMiB + kGiB},
      {"v2: a group already past its limit",
       kMachine,
       kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "1048576\n"}, {"unified/app/memory.current", "2097152\n"}},
       kGiB},
      {"v2: a container's own group mounted as the root",
       kMachine,
       "30 23 0:26 /docker/1a2b @/unified rw - cgroup2 cgroup2 rw\n",
       "0::/docker/1a2b\n",
       {{"unified/memory.max", "67108864\n"}, {"unified/memory.current", "16777216\n"}},
       48 * kMiB + kGiB},
      {"v2: a group below a container's own group mounted as the root",
       kMachine,
       "30 23 0:26 /docker/1a2b @/unified rw - cgroup2 cgroup2 rw\n",
       "0::/docker/1a2b/app\n",
       {{"unified/memory.max", Bytes(64 * kMiB)},
        {"unified/memory.current", Bytes(16 * kMiB)},
        {"unified/app/memory.max", Bytes(32 * kMiB)},
        {"unified/app/memory.current", Bytes(0)}},
       32 * kMiB + kGiB},
      {"v2: the machine's figures are tighter",
       {10 * kMiB, 0, 60},
       kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "0\n"}},
       10 * kMiB},
      {"v1: the memory controller's limit",
       kMachine,
       kOtherMounts + kMemoryMount,
       "4:memory:/job\n3:cpu:/\n0::/\n",
       {{"memory/job/memory.limit_in_bytes", "209715200\n"},
        {"memory/job/memory.usage_in_bytes", "52428800\n"},
        {"memory/memory.limit_in_bytes", kNoV1Limit},
        {"memory/memory.usage_in_bytes", "8589934592\n"}},
       150 * kMiB + kGiB},
      {"v1: no limit set",
       kMachine,
       kMemoryMount,
       "4:cpuacct,memory:/job\n",
       {{"memory/job/memory.limit_in_bytes", kNoV1Limit},
        {"memory/job/memory.usage_in_bytes", "1073741824\n"}},
       11 * kGiB},
      {"v1: memory on a hierarchy of its own, the group's limit in another",
       kMachine,
       kMemoryMount + kOtherMounts,
       "5:cpu:/job\n4:memory:/\n",
       {{"memory/memory.limit_in_bytes", kNoV1Limit}, {"memory/memory.usage_in_bytes", "0\n"}},
       11 * kGiB},
      {"v1: a limit whose usage cannot be read still binds, as no usage is below zero",
       kMachine,
       kMemoryMount,
       "4:memory:/job\n",
       {{"memory/job/memory.limit_in_bytes", "1048576\n"}},
       kMiB + kGiB},
      {"v2: the group's folder gone, the limits above it still bind, with the free swap they do not account",
       Machine(8 * kGiB),
       kUnifiedMount,
       "0::/pod/gone\n",
       {{"unified/pod/memory.max", "104857600\n"}, {"unified/pod/memory.current", "0\n"}},
       100 * kMiB + 8 * kGiB},
      {"v2: a group's name of 255 bytes, the longest there is",
       kMachine,
       kUnifiedMount,
       "0::/" + std::string(255, 'n') + "\n",
       {{"unified/" + std::string(255, 'n') + "/memory.max", "104857600\n"},
        {"unified/" + std::string(255, 'n') + "/memory.current", "0\n"}},
       100 * kMiB + kGiB},
      {"no group in a hierarchy mounted", kMachine, kOtherMounts, "0::/app\n4:memory:/app\n", {}, kUnknown},
  });
}

// Files are the group's own and those below it, as the kernel reckons them:
// the page cache that it drops before it runs out of room is room.
TEST(ControlGroupRoomTest, CountsTheFileCacheAsRoom) {
  ExpectGroupRooms({
      {"v1: 4 GiB, 4.29 GB used, 3.99 GB of it file cache",
       Machine(0),
       kMemoryMount,
       "4:memory:/job\n",
       {{"memory/job/memory.limit_in_bytes", Bytes(4 * kGiB)},
        {"memory/job/memory.usage_in_bytes", Bytes(4290000000)},
        {"memory/job/memory.stat",
         "cache 3990000000\ninactive_file 100\nactive_file 100\nunevictable 0\n"
         "total_cache 3990000000\ntotal_inactive_anon 1000\ntotal_inactive_file 3500000000\n"
         "total_active_file 490000000\n"}},
       4 * kGiB + 3990000000 - 4290000000},
      {"v2: the same",
       Machine(0),
       kUnifiedMount,
       "0::/job\n",
       {{"unified/job/memory.max", Bytes(4 * kGiB)},
        {"unified/job/memory.current", Bytes(4290000000)},
        {"unified/job/memory.stat",
         "anon 300000000\nfile 4100000000\nshmem 110000000\nactive_anon 1\ninactive_file 3500000000\n"
         "active_file 490000000\n"}},
       4 * kGiB + 3990000000 - 4290000000},
      {"v2: a parent of 8 GiB, 7.9 GiB used, 6 GiB of it file cache",
       Machine(0),
       kUnifiedMount,
       "0::/pod/app\n",
       {{"unified/pod/memory.max", Bytes(8 * kGiB)},
        {"unified/pod/memory.current", Bytes(79 * kGiB / 10)},
        {"unified/pod/memory.stat",
         "inactive_file " + std::to_string(5 * kGiB) + "\nactive_file " + std::to_string(kGiB) + "\n"},
        {"unified/pod/app/memory.max", "max\n"},
        {"unified/pod/app/memory.current", Bytes(2 * kGiB)}},
       8 * kGiB - 79 * kGiB / 10 + 6 * kGiB},
      {"v2: more cache told than the group uses, just after a large file is deleted",
       Machine(0),
       kUnifiedMount,
       "0::/job\n",
       {{"unified/job/memory.max", Bytes(kGiB)},
        {"unified/job/memory.current", Bytes(512 * kMiB)},
        {"unified/job/memory.stat", "inactive_file " + std::to_string(2 * kGiB) + "\nactive_file 0\n"}},
       kGiB},
      {"v1: the same",
       Machine(0),
       kMemoryMount,
       "4:memory:/job\n",
       {{"memory/job/memory.limit_in_bytes", Bytes(kGiB)},
        {"memory/job/memory.usage_in_bytes", Bytes(512 * kMiB)},
        {"memory/job/memory.stat", "total_inactive_file " + std::to_string(2 * kGiB) + "\n"}},
       kGiB},
      {"v2: the cache of a group past its limit",
       Machine(0),
       kUnifiedMount,
       "0::/job\n",
       {{"unified/job/memory.max", Bytes(kGiB)},
        {"unified/job/memory.current", Bytes(kGiB + 4 * kMiB)},
        {"unified/job/memory.stat", "inactive_file " + std::to_string(8 * kMiB) + "\nactive_file 0\n"}},
       4 * kMiB},
  });
}

// What a group may still swap is room too: under its swap limit, at every
// level, and never more than the machine's free swap; v1 bounds memory and
// swap together.
TEST(ControlGroupRoomTest, AddsWhatTheGroupMayStillSwap) {
  const KernelFiles v2Group = {{"unified/job/memory.max", Bytes(kGiB)},
                               {"unified/job/memory.current", Bytes(100 * kMiB)}};
  const auto v2WithSwap = [&](const std::string& swapMax, uint64_t swapCurrent) {
    auto files = v2Group;
    files.emplace_back("unified/job/memory.swap.max", swapMax);
    files.emplace_back("unified/job/memory.swap.current", Bytes(swapCurrent));
    return files;
  };
  const auto v1WithSwap = [&](uint64_t memswLimit, uint64_t memswUsage) {
    return KernelFiles{{"memory/job/memory.limit_in_bytes", Bytes(kGiB)},
                       {"memory/job/memory.usage_in_bytes", Bytes(100 * kMiB)},
                       {"memory/job/memory.memsw.limit_in_bytes", Bytes(memswLimit)},
                       {"memory/job/memory.memsw.usage_in_bytes", Bytes(memswUsage)}};
  };
  auto parentSwapLimit = v2WithSwap("max\n", 0);
  parentSwapLimit.emplace_back("unified/memory.swap.max", Bytes(256 * kMiB));  // the root has no limits
  parentSwapLimit.emplace_back("unified/memory.swap.current", Bytes(0));
  auto nested = v2WithSwap("max\n", 0);
  for (auto& [path, text] : nested) path.replace(0, 12, "unified/pod/job/");
  nested.emplace_back("unified/pod/memory.swap.max", Bytes(300 * kMiB));
  nested.emplace_back("unified/pod/memory.swap.current", Bytes(200 * kMiB));
  ExpectGroupRooms({
      {"v2: no swap limit, 8 GiB of swap free", Machine(8 * kGiB), kUnifiedMount, "0::/job\n",
       v2WithSwap("max\n", 0), 924 * kMiB + 8 * kGiB},
      {"v2: the group's swap limit", Machine(8 * kGiB), kUnifiedMount, "0::/job\n",
       v2WithSwap(Bytes(512 * kMiB), 128 * kMiB), 924 * kMiB + 384 * kMiB},
      {"v2: no more than the free swap", Machine(100 * kMiB), kUnifiedMount, "0::/job\n",
       v2WithSwap("max\n", 0), 924 * kMiB + 100 * kMiB},
      {"v2: a swap limit above the group", Machine(8 * kGiB), kUnifiedMount, "0::/pod/job\n", nested,
       924 * kMiB + 100 * kMiB},
      {"v2: no swap at all for the group", Machine(8 * kGiB), kUnifiedMount, "0::/job\n",
       v2WithSwap(Bytes(0), 0), 924 * kMiB},
      {"v2: swap not accounted to groups: all the free swap", Machine(8 * kGiB), kUnifiedMount, "0::/job\n",
       v2Group, 924 * kMiB + 8 * kGiB},
      {"v2: the root mounted has no limits of its own", Machine(8 * kGiB), kUnifiedMount, "0::/job\n",
       parentSwapLimit, 924 * kMiB + 256 * kMiB},
      {"v1: memory and swap up to 4 GiB", Machine(8 * kGiB), kMemoryMount, "4:memory:/job\n",
       v1WithSwap(4 * kGiB, 100 * kMiB), 4 * kGiB - 100 * kMiB},
      {"v1: memory and swap no more than memory", Machine(8 * kGiB), kMemoryMount, "4:memory:/job\n",
       v1WithSwap(kGiB, 100 * kMiB), 924 * kMiB},
      {"v1: no bound on memory and swap together", Machine(2 * kGiB), kMemoryMount, "4:memory:/job\n",
       v1WithSwap(9223372036854771712u, 100 * kMiB), 924 * kMiB + 2 * kGiB},
  });
}

// Mount tables and group lists of any length are read to their end, and the
// mount table's escaped paths undone.
TEST(ControlGroupRoomTest, ReadsTheWholeOfEveryFile) {
  std::string manyMounts;  // 120 KiB before the memory controller's mount
  for (int i = 0; i < 1000; ++i) {
    manyMounts += std::to_string(100 + i) + " 23 0:" + std::to_string(100 + i) +
                  " / /var/lib/kubelet/pods/0123456789abcdef/volumes/" + std::to_string(i) +
                  " rw,relatime shared:1 - tmpfs tmpfs rw,size=1024k\n";
  }
  std::string manyGroups;  // 5 KiB before the memory controller's line
  for (int i = 20; i < 60; ++i) {
    manyGroups.append(std::to_string(i)).append(":name=g").append(std::to_string(i)).append(":/");
    manyGroups.append(120, 'x').append("\n");
  }
  const KernelFiles limited = {{"memory/job/memory.limit_in_bytes", Bytes(256 * kMiB)},
                               {"memory/job/memory.usage_in_bytes", Bytes(0)}};
  ExpectGroupRooms({
      {"a mount table of 120 KiB", kMachine, manyMounts + kMemoryMount, "4:memory:/job\n", limited,
       256 * kMiB + kGiB},
      {"a group list of 5 KiB", kMachine, kMemoryMount, manyGroups + "4:memory:/job\n", limited,
       256 * kMiB + kGiB},
      {"a group list of 5 KiB, v2 last",
       kMachine,
       kUnifiedMount,
       manyGroups + "0::/job\n",
       {{"unified/job/memory.max", Bytes(256 * kMiB)}, {"unified/job/memory.current", Bytes(0)}},
       256 * kMiB + kGiB},
      {"a mount point with a space, a tab and a backslash",
       kMachine,
       "36 32 0:33 / @/cgroup\\040memory\\011v1\\134-2024 rw - cgroup cgroup rw,memory\n",
       "4:memory:/job\n",
       {{"cgroup memory\tv1\\-2024/job/memory.limit_in_bytes", Bytes(256 * kMiB)},
        {"cgroup memory\tv1\\-2024/job/memory.usage_in_bytes", Bytes(0)}},
       256 * kMiB + kGiB},
  });
}

// A v1 group that does not account its children's memory to itself (an old
// kernel's memory.use_hierarchy of 0) does not bind them, nor do the groups
// above it.
TEST(ControlGroupRoomTest, V1GroupsWithoutHierarchyDoNotBindThoseBelow) {
  const auto groups = [](const char* useHierarchy) {
    return KernelFiles{{"memory/memory.limit_in_bytes", Bytes(512 * kMiB)},
                       {"memory/memory.usage_in_bytes", Bytes(0)},
                       {"memory/a/memory.limit_in_bytes", Bytes(64 * kMiB)},
                       {"memory/a/memory.usage_in_bytes", Bytes(60 * kMiB)},
                       {"memory/a/memory.use_hierarchy", useHierarchy},
                       {"memory/a/b/memory.limit_in_bytes", Bytes(256 * kMiB)},
                       {"memory/a/b/memory.usage_in_bytes", Bytes(100 * kMiB)},
                       {"memory/a/b/memory.use_hierarchy", "0\n"}};  // the process's own binds it still
  };
  ExpectGroupRooms({
      {"use_hierarchy 1", kMachine, kMemoryMount, "4:memory:/a/b\n", groups("1\n"), 4 * kMiB + kGiB},
      {"use_hierarchy 0", kMachine, kMemoryMount, "4:memory:/a/b\n", groups("0\n"), 156 * kMiB + kGiB},
  });
}

// The swap the group may use: none where it may not swap (memory.swap.max
// 0: kubelet's containers without LimitedSwap, systemd's MemorySwapMax=0),
// whatever its memory limit, and the machine's free swap where the kernel
// does not account swap to groups (v1 without the memsw files, v2 booted
// with swapaccount=0), as the group's swap is then unbounded.
TEST(ControlGroupRoomTest, GivesTheSwapTheGroupMayUse) {
  const KernelFiles noSwap = {{"unified/job/memory.swap.max", Bytes(0)},
                              {"unified/job/memory.swap.current", Bytes(0)}};
  const KernelFiles swap = {{"unified/job/memory.swap.max", "max\n"},
                            {"unified/job/memory.swap.current", Bytes(0)}};
  ExpectGroupRooms({
      {"v2, no swap, no memory limit: the available memory", Machine(8 * kGiB), kUnifiedMount, "0::/job\n",
       V2Job("max\n", noSwap), 10 * kGiB},
      {"v2, no swap, a memory limit above the available memory", Machine(8 * kGiB), kUnifiedMount,
       "0::/job\n", V2Job(Bytes(16 * kGiB), noSwap), 10 * kGiB},
      {"v2, swap: the available memory and the free swap", Machine(8 * kGiB), kUnifiedMount, "0::/job\n",
       V2Job("max\n", swap), 18 * kGiB},
      {"v2, swap not accounted: the limit and all the free swap", Machine(4 * kGiB), kUnifiedMount,
       "0::/job\n", V2Job(Bytes(kGiB)), 5 * kGiB},
      {"v1 without the memsw files: the limit and all the free swap", Machine(4 * kGiB), kMemoryMount,
       "4:memory:/job\n", V1Job(Bytes(kGiB)), 5 * kGiB},
      {"v1 with them: the limit of memory and swap together", Machine(4 * kGiB), kMemoryMount,
       "4:memory:/job\n",
       V1Job(Bytes(kGiB), {{"memory/job/memory.memsw.limit_in_bytes", Bytes(3 * kGiB)},
                           {"memory/job/memory.memsw.usage_in_bytes", Bytes(0)}}),
       3 * kGiB},
  });
}

// Under a group's limit the kernel swaps only where the swappiness of that
// reclaim is above 0: v2 takes vm.swappiness, v1 the group's own.
TEST(ControlGroupRoomTest, CountsNoSwapUnderALimitAtSwappinessZero) {
  const KernelFiles swap = {{"unified/job/memory.swap.max", "max\n"},
                            {"unified/job/memory.swap.current", Bytes(0)}};
  const KernelFiles memsw = {{"memory/job/memory.memsw.limit_in_bytes", kNoV1Limit},
                             {"memory/job/memory.memsw.usage_in_bytes", Bytes(0)}};
  const auto v1Swappiness = [&](const char* swappiness) {
    KernelFiles files = V1Job(Bytes(kGiB), memsw);
    files.emplace_back("memory/job/memory.swappiness", swappiness);
    return files;
  };
  ExpectGroupRooms({
      {"v2, vm.swappiness 0", Machine(4 * kGiB, 0), kUnifiedMount, "0::/job\n", V2Job(Bytes(kGiB), swap),
       kGiB},
      {"v2, vm.swappiness 60", Machine(4 * kGiB, 60), kUnifiedMount, "0::/job\n", V2Job(Bytes(kGiB), swap),
       5 * kGiB},
      {"v2, vm.swappiness 0 without a limit: the machine swaps", Machine(4 * kGiB, 0), kUnifiedMount,
       "0::/job\n", V2Job("max\n", swap), 14 * kGiB},
      {"v1, the group's swappiness 0", Machine(4 * kGiB, 60), kMemoryMount, "4:memory:/job\n",
       v1Swappiness("0\n"), kGiB},
      {"v1, the group's swappiness 60, vm.swappiness 0", Machine(4 * kGiB, 0), kMemoryMount,
       "4:memory:/job\n", v1Swappiness("60\n"), 5 * kGiB},
  });
}

// memory.high throttles a group hard above it: each level is bound by the
// lower of its memory.max and memory.high.
TEST(ControlGroupRoomTest, BindsByMemoryHigh) {
  ExpectGroupRooms({
      {"high below max", Machine(0), kUnifiedMount, "0::/job\n",
       V2Job(Bytes(4 * kGiB), {{"unified/job/memory.high", Bytes(kGiB)}}), kGiB},
      {"high with no max", Machine(0), kUnifiedMount, "0::/job\n",
       V2Job("max\n", {{"unified/job/memory.high", Bytes(2 * kGiB)}}), 2 * kGiB},
      {"high max", Machine(0), kUnifiedMount, "0::/job\n",
       V2Job(Bytes(3 * kGiB), {{"unified/job/memory.high", "max\n"}}), 3 * kGiB},
  });
}

// A v1 container that sees its own group as the root cannot read the limits
// of the groups above it, but its memory.stat tells those that bind it.
TEST(ControlGroupRoomTest, BindsByTheV1LimitsAboveAContainersGroup) {
  const std::string containerMount = "36 32 0:33 /docker/1a2b @/memory rw - cgroup cgroup rw,memory\n";
  const auto container = [](const std::string& stat) {
    return KernelFiles{{"memory/memory.limit_in_bytes", kNoV1Limit},
                       {"memory/memory.usage_in_bytes", Bytes(512 * kMiB)},
                       {"memory/memory.memsw.limit_in_bytes", kNoV1Limit},
                       {"memory/memory.memsw.usage_in_bytes", Bytes(512 * kMiB)},
                       {"memory/memory.stat", stat}};
  };
  ExpectGroupRooms({
      {"hierarchical_memory_limit", Machine(0), containerMount, "4:memory:/docker/1a2b\n",
       container(
           "cache 0\nhierarchical_memory_limit 2147483648\nhierarchical_memsw_limit 9223372036854771712\n"
           "total_inactive_file 268435456\ntotal_active_file 0\n"),
       2 * kGiB - 512 * kMiB + 256 * kMiB},
      {"hierarchical_memsw_limit", Machine(4 * kGiB), containerMount, "4:memory:/docker/1a2b\n",
       container("hierarchical_memory_limit 9223372036854771712\nhierarchical_memsw_limit 3221225472\n"),
       3 * kGiB - 512 * kMiB},
      {"no limit above", Machine(0), containerMount, "4:memory:/docker/1a2b\n",
       container(
           "hierarchical_memory_limit 9223372036854771712\nhierarchical_memsw_limit 9223372036854771712\n"),
       10 * kGiB},
  });
}

// The swap of a group whose own folder has no memory files (its parent did
// not enable the memory controller below it) is that of the nearest group
// above with them, where its memory is charged.
TEST(ControlGroupRoomTest, TakesTheSwapWhereTheMemoryIsCharged) {
  ExpectGroupRooms({
      {"a leaf without memory files",
       Machine(8 * kGiB),
       kUnifiedMount,
       "0::/pod/app\n",
       {{"unified/pod/memory.max", Bytes(kGiB)},
        {"unified/pod/memory.current", Bytes(0)},
        {"unified/pod/memory.swap.max", Bytes(512 * kMiB)},
        {"unified/pod/memory.swap.current", Bytes(0)},
        {"unified/pod/app/cgroup.procs", "1\n"}},
       kGiB + 512 * kMiB},
  });
}

// A usage that cannot be read is never below zero: the room is the limit.
// A limit that cannot be read (a folder of that name) binds nothing, and is
// not read for ever.
TEST(ControlGroupRoomTest, ReadsWhatItCanOfTheGroupsFiles) {
  ExpectGroupRooms({
      {"the usage a folder",
       Machine(0),
       kUnifiedMount,
       "0::/job\n",
       {{"unified/job/memory.max", Bytes(kGiB)}, {"unified/job/memory.current/x", ""}},
       kGiB},
      {"the limit a folder",
       Machine(0),
       kUnifiedMount,
       "0::/job\n",
       {{"unified/job/memory.max/x", ""}, {"unified/job/memory.current", Bytes(0)}},
       10 * kGiB},
      {"v1's usage a folder",
       Machine(0),
       kMemoryMount,
       "4:memory:/job\n",
       {{"memory/job/memory.limit_in_bytes", Bytes(kGiB)}, {"memory/job/memory.usage_in_bytes/x", ""}},
       kGiB},
  });
}

// The files are read through the mount in view: a mount covered after
// another holds the group is left out, whichever of them it is.
TEST(ControlGroupRoomTest, ReadsThroughTheMountInView) {
  ExpectGroupRooms({
      {"the second of two mounts covered",
       Machine(0),
       "31 23 0:26 /job @/other rw - cgroup2 cgroup2 rw\n30 23 0:26 / @/unified rw - cgroup2 cgroup2 rw\n"
       "42 30 0:28 / @/unified rw - tmpfs tmpfs rw\n",
       "0::/job\n",
       {{"other/memory.max", Bytes(2 * kMiB)},
        {"other/memory.current", Bytes(0)},
        {"unified/job/memory.max", Bytes(kMiB)},
        {"unified/job/memory.current", Bytes(0)}},
       2 * kMiB},
  });
}

// Each level's name is the whole of it: a shorter name after a longer one
// ("/kubepods/job") is not read with the longer one's rest.
TEST(ControlGroupRoomTest, OpensEachLevelByItsWholeName) {
  ExpectGroupRooms({
      {"/kubepods/job",
       Machine(0),
       kUnifiedMount,
       "0::/kubepods/job\n",
       {{"unified/kubepods/memory.max", Bytes(4 * kGiB)},
        {"unified/kubepods/memory.current", Bytes(0)},
        {"unified/kubepods/job/memory.max", Bytes(kGiB)},
        {"unified/kubepods/job/memory.current", Bytes(0)},
        {"unified/kubepods/jobepods/memory.max", Bytes(8 * kGiB)},
        {"unified/kubepods/jobepods/memory.current", Bytes(0)}},
       kGiB},
  });
}

// A group's file whose number arrives in more than one read (a pipe, or a
// file the kernel fills in pieces) is read whole. The test holds the pipe
// open for reading and writing, so that no open of it waits, until the
// writer has written both pieces.
TEST(ControlGroupRoomTest, ReadsANumberThatArrivesInPieces) {
#ifdef DICE_EMULATED
  GTEST_SKIP() << "the writer's thread hangs under qemu-user; the reading is the same on every machine";
#endif
  FakeKernel kernel;
  ASSERT_TRUE(kernel.Ready());
  kernel.Write("mountinfo", kUnifiedMount);
  kernel.Write("cgroup", "0::/job\n");
  kernel.Write("unified/job/memory.current", Bytes(0));
  const std::string limit = kernel.PathOf("unified/job/memory.max");
  ASSERT_EQ(mkfifo(limit.c_str(), 0600), 0);
  const int held = open(limit.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  std::thread writer([&] {
    const ssize_t first = write(held, "1048", 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const ssize_t second = write(held, "576\n", 4);
    EXPECT_EQ(first + second, 8);
    close(held);  // the end of the file, for the reader
  });
  EXPECT_EQ(ControlGroupRoom(kernel.Sources(), Machine(0)), kMiB);
  writer.join();
}

// The number of the process's open descriptors.
int OpenDescriptors() {
  int count = 0;
  DIR* const folder = opendir("/proc/self/fd");
  if (folder == nullptr) return -1;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

// Every file and folder opened is closed again: the room is reckoned once,
// but a descriptor left open every time would pile up in a longer-lived
// caller.
TEST(ControlGroupRoomTest, LeavesNoDescriptorOpen) {
  FakeKernel kernel;
  ASSERT_TRUE(kernel.Ready());
  kernel.Write(V1Job(Bytes(kGiB), {{"memory/job/memory.memsw.limit_in_bytes", Bytes(2 * kGiB)},
                                   {"memory/job/memory.memsw.usage_in_bytes", Bytes(0)},
                                   {"memory/job/memory.stat", "total_active_file 0\n"}}));
  kernel.Write("mountinfo", kMemoryMount + kUnifiedMount);
  kernel.Write("cgroup", "4:memory:/job\n0::/job\n");
  const int before = OpenDescriptors();
  ASSERT_GT(before, 0);
  EXPECT_EQ(ControlGroupRoom(kernel.Sources(), Machine(4 * kGiB)), 2 * kGiB);
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
