/*
 * Each case describes a machine as text: its memory figures, mount table, list of control groups
 * and the groups' own files. ExpectRooms writes these into a fake kernel, points MemoryRoom at
 * them and compares the single number that comes back. The expected value is written as a sum, so
 * it shows which bound should win and how much swap is added to it. Each test varies one side of
 * the reckoning: limits, file cache, swap, long files, the choice of mount, and v1 groups without
 * hierarchy. The last test reads the real machine's files, where only a range can be checked.
 */
#include "memory_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_kernel.h"

namespace {

// The greatest value there is, so that a bound that cannot be read loses to any other in
// MemoryRoom's std::min, and comes out only when no bound is known.
constexpr uint64_t kUnknown = UINT64_MAX;

// The kernel's figures: 4000000 KiB available with the free swap.
const std::string kMeminfo =
    "MemTotal:       24000000 kB\nMemFree:         2000000 kB\n"
    "MemAvailable:    3000000 kB\nSwapTotal:       1000000 kB\n"
    "SwapFree:        1000000 kB\n";
// 3000000 KiB of MemAvailable and 1000000 KiB of SwapFree; MemFree is not used once MemAvailable
// is given. The product, 4096000000, is past the range of a 32-bit int, hence the uint64_t
// operand.
constexpr uint64_t kMeminfoRoom = uint64_t{4000000} * 1024;
// Its free swap, which a group counts where the kernel does not account
// swap to groups (no swap files), as the group may then use all of it.
constexpr uint64_t kMeminfoSwap = uint64_t{1000000} * 1024;

// Mount table lines for a cgroup v2 and a v1 memory hierarchy, mounted
// below the scratch folder (@).
const std::string kUnifiedMount = "30 23 0:26 / @/unified rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
// What marks this as the memory hierarchy is the option "memory" at the end of the line; the cpu
// line below has the same file system type and differs there.
const std::string kMemoryMount = "36 32 0:33 / @/memory rw,relatime shared:15 - cgroup cgroup rw,memory\n";
// Mounts that must be passed over: a disk, and a v1 hierarchy without the memory controller. Cases
// put them before or after the memory mount, so that taking the first cgroup line would fail.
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
  // Paths are relative to the scratch folder and must agree with the mount points above: group
  // /app under the mount @/unified has its files in "unified/app/".
  KernelFiles files;
  uint64_t room;
};

// Lays out each case's files in a fake kernel of its own and expects its
// room.
void ExpectRooms(const std::vector<RoomCase>& cases) {
  for (const RoomCase& c : cases) {
    // A new one for each case, so that a limit file left by one case cannot bind the next.
    FakeKernel kernel;
    // A failure here returns from the function and leaves out the remaining cases, while a wrong
    // room below is only recorded and the next case still runs.
    ASSERT_TRUE(kernel.Ready());
    kernel.Write(c.files);
    // No case writes a swaps table or a process status, so all of SwapFree counts as room and no
    // bound by NUMA node comes in.
    kernel.Write("meminfo", c.meminfo);
    kernel.Write("mountinfo", c.mounts);
    kernel.Write("cgroup", c.groups);
    EXPECT_EQ(MemoryRoom(kernel.Sources()), c.room) << c.what;
  }
}

// The room of a group is its limit less its usage, and the least over the process's own group and
// those above it binds. For "/a/b", whose own limit is "max", the parent gives 52428800 - 47185920
// = 5 MiB. Where usage is past the limit, 1 MiB against 2 MiB, the memory part is 0 and must not
// wrap round to a huge number.
TEST(MemoryRoomTest, IsTheTightestOfTheKernelsFiguresAndTheGroupLimits) {
  // Most sums add kMeminfoSwap because their groups have no swap files. A case that expects
  // kMeminfoRoom says that no group limit binds. With a mount whose root is /docker/1a2b, the
  // group of that name has its files directly in "unified/": 64 - 16 = 48 MiB.
  ExpectRooms({
      {"available memory and free swap, no groups", kMeminfo, kOtherMounts, "0::/\n", {}, kMeminfoRoom},
      {"nothing that can be read", "MemTotal: 100 kB\n", "", "", {}, kUnknown},
      {"v2: the limit of the process's own group",
       kMeminfo,
       kOtherMounts + kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "104857600\n"}, {"unified/app/memory.current", "31457280\n"}},
       70 * kMiB + kMeminfoSwap},
      {"v2: the limit of a group above, the process's own unlimited",
       kMeminfo,
       kUnifiedMount,
       "0::/a/b\n",
       {{"unified/a/memory.max", "52428800\n"},
        {"unified/a/memory.current", "47185920\n"},
        {"unified/a/b/memory.max", "max\n"},
        {"unified/a/b/memory.current", "10485760\n"}},
       5 * kMiB + kMeminfoSwap},
      {"v2: a group already past its limit",
       kMeminfo,
       kUnifiedMount,
       "0::/app\n",
       {{"unified/app/memory.max", "1048576\n"}, {"unified/app/memory.current", "2097152\n"}},
       kMeminfoSwap},
      {"v2: a container's own group mounted as the root",
       kMeminfo,
       "30 23 0:26 /docker/1a2b @/unified rw - cgroup2 cgroup2 rw\n",
       "0::/docker/1a2b\n",
       {{"unified/memory.max", "67108864\n"}, {"unified/memory.current", "16777216\n"}},
       48 * kMiB + kMeminfoSwap},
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
       150 * kMiB + kMeminfoSwap},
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
      {"v1: a limit whose usage cannot be read still binds, as no usage is below zero",
       kMeminfo,
       kMemoryMount,
       "4:memory:/job\n",
       {{"memory/job/memory.limit_in_bytes", "1048576\n"}},
       kMiB + kMeminfoSwap},
      {"v2: the group's folder gone, the limits above it still bind, with the free swap they do not account",
       "MemAvailable: 20971520 kB\nSwapFree: 8388608 kB\n",
       kUnifiedMount,
       "0::/pod/gone\n",
       {{"unified/pod/memory.max", "104857600\n"}, {"unified/pod/memory.current", "0\n"}},
       100 * kMiB + uint64_t{8388608} * 1024},
      {"v2: a group's name of 255 bytes, the longest there is",
       kMeminfo,
       kUnifiedMount,
       "0::/" + std::string(255, 'n') + "\n",
       {{"unified/" + std::string(255, 'n') + "/memory.max", "104857600\n"},
        {"unified/" + std::string(255, 'n') + "/memory.current", "0\n"}},
       100 * kMiB + kMeminfoSwap},
  });
}

// Figures that leave the groups' limits to bind: 20 GiB available, and the
// free swap given.
std::string RoomyMeminfo(uint64_t swapFree = 0) {
  // The shift turns bytes into the kibibytes of the table and drops any remainder, so swapFree
  // should be a multiple of 1024 for the expected sums to be exact: 8 GiB is written as 8388608.
  return "MemTotal: 25165824 kB\nMemAvailable: 20971520 kB\nSwapFree: " + std::to_string(swapFree >> 10) +
         " kB\n";
}

// Files are the group's own and those below it, as the kernel reckons them:
// the page cache that it drops before it runs out of room is room.
TEST(MemoryRoomTest, CountsTheFileCacheAsRoom) {
  // Room is limit + file cache - usage, the cache being active and inactive file pages: 3500000000
  // + 490000000 = 3990000000. In v1 the "total_" lines count; the plain ones hold 100 so that
  // using them would show. In v2 "file" is larger because it includes shmem, and is not the figure
  // wanted. The last case fixes the order of steps: 1024 + 8 - 1028 = 4 MiB, whereas cutting the
  // overrun to 0 before adding the cache would give 8 MiB.
  ExpectRooms({
      {"v1: 4 GiB, 4.29 GB used, 3.99 GB of it file cache",
       RoomyMeminfo(),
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
       RoomyMeminfo(),
       kUnifiedMount,
       "0::/job\n",
       {{"unified/job/memory.max", Bytes(4 * kGiB)},
        {"unified/job/memory.current", Bytes(4290000000)},
        {"unified/job/memory.stat",
         "anon 300000000\nfile 4100000000\nshmem 110000000\nactive_anon 1\ninactive_file 3500000000\n"
         "active_file 490000000\n"}},
       4 * kGiB + 3990000000 - 4290000000},
      {"v2: a parent of 8 GiB, 7.9 GiB used, 6 GiB of it file cache",
       RoomyMeminfo(),
       kUnifiedMount,
       "0::/pod/app\n",
       {{"unified/pod/memory.max", Bytes(8 * kGiB)},
        {"unified/pod/memory.current", Bytes(79 * kGiB / 10)},
        {"unified/pod/memory.stat",
         "inactive_file " + std::to_string(5 * kGiB) + "\nactive_file " + std::to_string(kGiB) + "\n"},
        {"unified/pod/app/memory.max", "max\n"},
        {"unified/pod/app/memory.current", Bytes(2 * kGiB)}},
       8 * kGiB - 79 * kGiB / 10 + 6 * kGiB},
      {"v2: the cache of a group past its limit",
       RoomyMeminfo(),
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
TEST(MemoryRoomTest, AddsWhatTheGroupMayStillSwap) {
  // 1024 - 100 = 924 MiB of memory room, the first term of nearly every sum below. Used as it
  // stands, without swap files, it is also the case of swap not accounted to groups.
  const KernelFiles v2Group = {{"unified/job/memory.max", Bytes(kGiB)},
                               {"unified/job/memory.current", Bytes(100 * kMiB)}};
  // Takes the limit as text, so that a case can give "max" as well as a number, and adds to a
  // copy, which leaves v2Group without swap files.
  const auto v2WithSwap = [&](const std::string& swapMax, uint64_t swapCurrent) {
    auto files = v2Group;
    files.emplace_back("unified/job/memory.swap.max", swapMax);
    files.emplace_back("unified/job/memory.swap.current", Bytes(swapCurrent));
    return files;
  };
  // The memsw figures cover memory and swap in one sum. With a limit of 4 GiB and 100 MiB used,
  // 3996 MiB are left: 924 MiB of memory and 3072 MiB of swap, which the 8 GiB of free swap can
  // supply.
  const auto v1WithSwap = [&](uint64_t memswLimit, uint64_t memswUsage) {
    return KernelFiles{{"memory/job/memory.limit_in_bytes", Bytes(kGiB)},
                       {"memory/job/memory.usage_in_bytes", Bytes(100 * kMiB)},
                       {"memory/job/memory.memsw.limit_in_bytes", Bytes(memswLimit)},
                       {"memory/job/memory.memsw.usage_in_bytes", Bytes(memswUsage)}};
  };
  // The group's own swap limit is "max", so the 256 MiB written at the top of the mount is what
  // the expected sum adds. No memory.max is written there, which leaves the memory part at 924
  // MiB.
  auto parentSwapLimit = v2WithSwap("max\n", 0);
  parentSwapLimit.emplace_back("unified/memory.swap.max", Bytes(256 * kMiB));  // the root has no limits
  parentSwapLimit.emplace_back("unified/memory.swap.current", Bytes(0));
  auto nested = v2WithSwap("max\n", 0);
  // Moves the group one level down. The 12 is the length of "unified/job/", with which every path
  // in nested begins at this point; it must change with that prefix.
  for (auto& [path, text] : nested) path.replace(0, 12, "unified/pod/job/");
  // The parent bounds swap alone: 300 - 200 = 100 MiB, less than both the child's "max" and the 8
  // GiB free.
  nested.emplace_back("unified/pod/memory.swap.max", Bytes(300 * kMiB));
  nested.emplace_back("unified/pod/memory.swap.current", Bytes(200 * kMiB));
  // The swap added is the least of the machine's free swap and what each level leaves: 512 - 128 =
  // 384 MiB under the group's own limit, 100 MiB where that is all the machine has free, and 0
  // under a limit of 0.
  ExpectRooms({
      {"v2: no swap limit, 8 GiB of swap free", RoomyMeminfo(8 * kGiB), kUnifiedMount, "0::/job\n",
       v2WithSwap("max\n", 0), 924 * kMiB + 8 * kGiB},
      {"v2: the group's swap limit", RoomyMeminfo(8 * kGiB), kUnifiedMount, "0::/job\n",
       v2WithSwap(Bytes(512 * kMiB), 128 * kMiB), 924 * kMiB + 384 * kMiB},
      {"v2: no more than the free swap", RoomyMeminfo(100 * kMiB), kUnifiedMount, "0::/job\n",
       v2WithSwap("max\n", 0), 924 * kMiB + 100 * kMiB},
      {"v2: a swap limit above the group", RoomyMeminfo(8 * kGiB), kUnifiedMount, "0::/pod/job\n", nested,
       924 * kMiB + 100 * kMiB},
      {"v2: no swap at all for the group", RoomyMeminfo(8 * kGiB), kUnifiedMount, "0::/job\n",
       v2WithSwap(Bytes(0), 0), 924 * kMiB},
      {"v2: swap not accounted to groups: all the free swap", RoomyMeminfo(8 * kGiB), kUnifiedMount,
       "0::/job\n", v2Group, 924 * kMiB + 8 * kGiB},
      {"v2: the root mounted has no limits of its own", RoomyMeminfo(8 * kGiB), kUnifiedMount, "0::/job\n",
       parentSwapLimit, 924 * kMiB + 256 * kMiB},
      {"v1: memory and swap up to 4 GiB", RoomyMeminfo(8 * kGiB), kMemoryMount, "4:memory:/job\n",
       v1WithSwap(4 * kGiB, 100 * kMiB), 4 * kGiB - 100 * kMiB},
      {"v1: memory and swap no more than memory", RoomyMeminfo(8 * kGiB), kMemoryMount, "4:memory:/job\n",
       v1WithSwap(kGiB, 100 * kMiB), 924 * kMiB},
      {"v1: no bound on memory and swap together", RoomyMeminfo(2 * kGiB), kMemoryMount, "4:memory:/job\n",
       v1WithSwap(9223372036854771712u, 100 * kMiB), 924 * kMiB + 2 * kGiB},
  });
}

// Mount tables and group lists of any length are read to their end, and the
// mount table's escaped paths undone.
TEST(MemoryRoomTest, ReadsTheWholeOfEveryFile) {
  std::string manyMounts;  // 120 KiB before the memory controller's mount
  // None of these tmpfs lines is a cgroup mount. A reader that stopped before the end of the table
  // would find no memory hierarchy and report kMeminfoRoom in place of the 256 MiB limit.
  for (int i = 0; i < 1000; ++i) {
    manyMounts += std::to_string(100 + i) + " 23 0:" + std::to_string(100 + i) +
                  " / /var/lib/kubelet/pods/0123456789abcdef/volumes/" + std::to_string(i) +
                  " rw,relatime shared:1 - tmpfs tmpfs rw,size=1024k\n";
  }
  std::string manyGroups;  // 5 KiB before the memory controller's line
  // Forty lines of 134 bytes, each a named hierarchy without the memory controller, so only the
  // line a case appends after them names the group that counts.
  for (int i = 20; i < 60; ++i) {
    manyGroups.append(std::to_string(i)).append(":name=g").append(std::to_string(i)).append(":/");
    manyGroups.append(120, 'x').append("\n");
  }
  // With a usage of 0 the whole limit is room, so finding the group gives exactly 256 MiB.
  const KernelFiles limited = {{"memory/job/memory.limit_in_bytes", Bytes(256 * kMiB)},
                               {"memory/job/memory.usage_in_bytes", Bytes(0)}};
  // In the mount table a backslash and three octal digits stand for one character: \040 a space,
  // \011 a tab, \134 a backslash. The doubled backslashes are C++ source only. The digits that
  // follow \134- belong to the folder's name and must stay as they are.
  ExpectRooms({
      {"a mount table of 120 KiB", kMeminfo, manyMounts + kMemoryMount, "4:memory:/job\n", limited,
       256 * kMiB + kMeminfoSwap},
      {"a group list of 5 KiB", kMeminfo, kMemoryMount, manyGroups + "4:memory:/job\n", limited,
       256 * kMiB + kMeminfoSwap},
      {"a group list of 5 KiB, v2 last",
       kMeminfo,
       kUnifiedMount,
       manyGroups + "0::/job\n",
       {{"unified/job/memory.max", Bytes(256 * kMiB)}, {"unified/job/memory.current", Bytes(0)}},
       256 * kMiB + kMeminfoSwap},
      {"a mount point with a space, a tab and a backslash",
       kMeminfo,
       "36 32 0:33 / @/cgroup\\040memory\\011v1\\134-2024 rw - cgroup cgroup rw,memory\n",
       "4:memory:/job\n",
       {{"cgroup memory\tv1\\-2024/job/memory.limit_in_bytes", Bytes(256 * kMiB)},
        {"cgroup memory\tv1\\-2024/job/memory.usage_in_bytes", Bytes(0)}},
       256 * kMiB + kMeminfoSwap},
  });
}

// The group's limits are read through a mount whose root holds it: a
// container's own group mounted as the root holds the groups below it, and
// neither its siblings nor any group outside it.
TEST(MemoryRoomTest, FindsTheMountThatHoldsTheGroup) {
  const std::string containerMount = "30 23 0:26 /docker/1a2b @/unified rw - cgroup2 cgroup2 rw\n";
  // For the group app the child's 32 MiB is tighter than the container's 64 - 16 = 48 MiB. For the
  // container's own group the answer is 48 MiB, as a limit below the process does not bind it.
  const KernelFiles container = {{"unified/memory.max", Bytes(64 * kMiB)},
                                 {"unified/memory.current", Bytes(16 * kMiB)},
                                 {"unified/app/memory.max", Bytes(32 * kMiB)},
                                 {"unified/app/memory.current", Bytes(0)}};
  // The parent is the tighter here: 100 - 9 = 91 MiB against the job's 200 MiB, so the expected 91
  // MiB appears only if the groups above the job are read too.
  const KernelFiles hostTree = {{"memory/docker/memory.limit_in_bytes", Bytes(100 * kMiB)},
                                {"memory/docker/memory.usage_in_bytes", Bytes(9 * kMiB)},
                                {"memory/docker/job/memory.limit_in_bytes", Bytes(200 * kMiB)},
                                {"memory/docker/job/memory.usage_in_bytes", Bytes(0)}};
  // Neither @/elsewhere nor @/bound has any group files written under it, so choosing either mount
  // would lose the limit and give kMeminfoRoom.
  const std::string otherSubtreeFirst = "50 32 0:33 /other @/elsewhere rw - cgroup cgroup rw,memory\n";
  const std::string dockerSubtreeFirst = "51 32 0:33 /docker @/bound rw - cgroup cgroup rw,memory\n";
  // The sibling 1a2bc begins with the same characters as the mount's root 1a2b, so the match has
  // to end at a whole path component. In the "/../other" case the 1 MiB limit at the mount's top
  // must not be applied.
  ExpectRooms({
      {"a group below the container's own", kMeminfo, containerMount, "0::/docker/1a2b/app\n", container,
       32 * kMiB + kMeminfoSwap},
      {"the container's own group", kMeminfo, containerMount, "0::/docker/1a2b\n", container,
       48 * kMiB + kMeminfoSwap},
      {"a sibling of the container's group", kMeminfo, containerMount, "0::/docker/1a2bc\n", container,
       kMeminfoRoom},
      {"a group outside it", kMeminfo, containerMount, "0::/other\n", container, kMeminfoRoom},
      {"a group outside the process's namespace",
       kMeminfo,
       kUnifiedMount,
       "0::/../other\n",
       {{"unified/memory.max", Bytes(kMiB)}, {"unified/memory.current", Bytes(0)}},
       kMeminfoRoom},
      {"mounted twice, a bind of another subtree first", kMeminfo, otherSubtreeFirst + kMemoryMount,
       "4:memory:/docker/job\n", hostTree, 91 * kMiB + kMeminfoSwap},
      {"mounted twice, both holding it: the one that shows more of the groups above", kMeminfo,
       dockerSubtreeFirst + kMemoryMount, "4:memory:/docker/job\n", hostTree, 91 * kMiB + kMeminfoSwap},
  });
}

// A v1 group that does not account its children's memory to itself (an old
// kernel's memory.use_hierarchy of 0) does not bind them, nor do the groups
// above it.
TEST(MemoryRoomTest, V1GroupsWithoutHierarchyDoNotBindThoseBelow) {
  // Only the setting of group a varies. With 1, a's 64 - 60 = 4 MiB binds b; with 0, b is left
  // with its own 256 - 100 = 156 MiB.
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
  ExpectRooms({
      {"use_hierarchy 1", kMeminfo, kMemoryMount, "4:memory:/a/b\n", groups("1\n"), 4 * kMiB + kMeminfoSwap},
      {"use_hierarchy 0", kMeminfo, kMemoryMount, "4:memory:/a/b\n", groups("0\n"),
       156 * kMiB + kMeminfoSwap},
  });
}

// The files of this machine are read: some room, no more than its memory
// and swap.
TEST(MachineMemoryRoomTest, ReadsThisMachinesFigures) {
  uint64_t totalKibibytes = 0;
  std::ifstream meminfo("/proc/meminfo");
  // The loop takes a name, a number and a unit at a time and ends at the first name it cannot
  // read, so both totals have to come before any line that lacks a unit.
  for (std::string name, unit; meminfo >> name;) {
    uint64_t kibibytes = 0;
    meminfo >> kibibytes >> unit;
    if (name == "MemTotal:" || name == "SwapTotal:") totalKibibytes += kibibytes;
  }
  // Without a total, as when the file cannot be opened, the upper bound below would mean nothing.
  ASSERT_GT(totalKibibytes, 0u);
  const uint64_t room = MemoryRoom();
  EXPECT_GT(room, 0u);
  // This also rules out an unknown room, since UINT64_MAX is above any real total. Comparing with
  // the totals rather than the free figures keeps the test steady while memory use changes between
  // the two readings.
  EXPECT_LE(room, totalKibibytes * 1024);
}

}  // namespace
