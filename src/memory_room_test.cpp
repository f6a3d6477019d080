#include "memory_room.h"

#include <linux/mempolicy.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// A mount table line for a cgroup v2 hierarchy, mounted below the scratch
// folder (@), and others.
const std::string kUnifiedMount = "30 23 0:26 / @/unified rw,relatime shared:9 - cgroup2 cgroup2 rw\n";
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

// sysinfo(2)'s free memory, buffers and free swap, in pages of 4 KiB.
std::string SystemInfo(uint64_t freeRam, uint64_t buffers, uint64_t freeSwap) {
  return std::to_string(freeRam / 4096) + " " + std::to_string(buffers / 4096) + " " +
         std::to_string(freeSwap / 4096) + " 4096\n";
}

// Where /proc hides meminfo, /proc/swaps and /proc/sys (systemd's
// ProcSubset=pid), the room is what is free: what the NUMA nodes have free
// and in their file cache, or else sysinfo(2)'s free memory and buffers,
// and sysinfo's free swap; never its totals, which count memory in use and
// huge-page pools.
TEST(MemoryRoomRulesTest, WithoutMeminfoCountsWhatIsFree) {
  const KernelFiles busyNodes = {
      {"nodes/has_memory", "0-1\n"},
      {"nodes/node0/meminfo", "Node 0 MemTotal: " + Kibibytes(8 * kGiB) + "\nNode 0 MemFree: " +
                                  Kibibytes(512 * kMiB) + "\nNode 0 Active(file): " + Kibibytes(256 * kMiB) +
                                  "\nNode 0 Inactive(file): " + Kibibytes(256 * kMiB) + "\n"},
      {"nodes/node1/meminfo", "Node 1 MemFree: " + Kibibytes(kGiB) + "\n"},
      {"sysinfo", SystemInfo(16 * kGiB, 0, 0)}};
  const auto limited = [](uint64_t swapFree) {
    return KernelFiles{{"sysinfo", SystemInfo(10 * kGiB, 0, swapFree)},
                       {"mountinfo", kUnifiedMount},
                       {"cgroup", "0::/job\n"},
                       {"unified/job/memory.max", Bytes(kGiB)},
                       {"unified/job/memory.current", Bytes(0)},
                       {"unified/job/memory.swap.max", "max\n"},
                       {"unified/job/memory.swap.current", Bytes(0)}};
  };
  ExpectLists({
      {"the nodes' free memory and cache: a list within them", busyNodes, 1536 * kMiB, true},
      {"the nodes' free memory and cache: 8 GiB on a busy machine", busyNodes, 8 * kGiB, false},
      {"sysinfo's free memory and buffers: a list within them",
       {{"sysinfo", SystemInfo(kGiB, kGiB, 0)}},
       1536 * kMiB,
       true},
      {"sysinfo's free memory and buffers, not its total",
       {{"sysinfo", SystemInfo(kGiB, kGiB, 0)}},
       3 * kGiB,
       false},
      {"MemoryMax=1G with 4 GiB of free swap: a list that swaps", limited(4 * kGiB), 2 * kGiB, true},
      {"MemoryMax=1G with 4 GiB of free swap: past the swap", limited(4 * kGiB), 6 * kGiB, false},
  });
}

// The kernel never reclaims a group's memory below its effective memory.min
// (systemd's MemoryMin=, Kubernetes' memory QoS): of the cache that other
// groups protect, none is room, under a limit above them or on the
// machine, where the top-level groups can be seen. A group's memory.low is
// only a preference, and its cache is room.
TEST(MemoryRoomRulesTest, CountsNoCacheThatOtherGroupsProtect) {
  const auto topLevel = [](const char* protection, uint64_t cache) {
    return V2Group("/user.slice/app", Meminfo(4 * kGiB),
                   {{"unified/db.slice/" + std::string(protection), Bytes(2 * kGiB)},
                    {"unified/db.slice/memory.current", Bytes(2 * kGiB)},
                    {"unified/db.slice/memory.stat", "anon " + std::to_string(2 * kGiB - cache) +
                                                         "\nactive_file " + std::to_string(cache) + "\n"},
                    {"unified/user.slice/app/memory.current", Bytes(0)}});
  };
  // A pod of 4 GiB, full, 2 GiB of it cache; its database, under
  // memory.min 1 GiB, uses 1.5 GiB, all cache, so that 1 GiB of it is kept.
  const auto pod = [](const char* siblingStat) {
    return V2Group("/pod/app", Meminfo(16 * kGiB),
                   {{"unified/pod/memory.max", Bytes(4 * kGiB)},
                    {"unified/pod/memory.current", Bytes(4 * kGiB)},
                    {"unified/pod/memory.stat", "active_file " + std::to_string(2 * kGiB) + "\n"},
                    {"unified/pod/db/memory.min", Bytes(kGiB)},
                    {"unified/pod/db/memory.current", Bytes(1536 * kMiB)},
                    {"unified/pod/db/memory.stat", siblingStat},
                    {"unified/pod/app/memory.current", Bytes(0)}});
  };
  const std::string allCache = "active_file " + std::to_string(1536 * kMiB) + "\n";
  const std::string allAnon = "anon " + std::to_string(1536 * kMiB) + "\nactive_file 0\n";
  ExpectLists({
      {"the machine: 2 GiB of its cache protected by a top-level group", topLevel("memory.min", 2 * kGiB),
       1536 * kMiB, true},
      {"the machine: 2 GiB of its cache protected by a top-level group, a list of 4 GiB",
       topLevel("memory.min", 2 * kGiB), 4 * kGiB, false},
      {"the machine: the top-level group protects memory that is not cache", topLevel("memory.min", 0),
       4 * kGiB, true},
      {"the machine: memory.low protects nothing", topLevel("memory.low", 2 * kGiB), 4 * kGiB, true},
      {"a pod with a protected sibling: a list within what is left", pod(allCache.c_str()), 768 * kMiB, true},
      {"a pod with a protected sibling: a list of 2 GiB", pod(allCache.c_str()), 2 * kGiB, false},
      {"a pod with a sibling that protects memory that is not cache", pod(allAnon.c_str()), 1536 * kMiB,
       true},
  });
}

// A group whose memory.zswap.writeback is 0 (systemd's
// MemoryZSwapWriteback=no), or whose ancestor's is, writes no page to a
// swap device, and the list's pages do not compress: it has no swap room.
TEST(MemoryRoomRulesTest, CountsNoSwapWhereZswapMayNotWriteBack) {
  const auto job = [](const char* writeback, const std::string& at) {
    return V2Group("/pod/job", Meminfo(16 * kGiB, 8 * kGiB),
                   {{"unified/pod/job/memory.max", Bytes(kGiB)},
                    {"unified/pod/job/memory.current", Bytes(0)},
                    {"unified/pod/job/memory.swap.max", "max\n"},
                    {"unified/pod/job/memory.swap.current", Bytes(0)},
                    {"unified/" + at + "/memory.zswap.writeback", writeback}});
  };
  ExpectLists({
      {"writeback on: the list may swap", job("1\n", "pod/job"), 3 * kGiB, true},
      {"writeback off in the group", job("0\n", "pod/job"), 3 * kGiB, false},
      {"writeback off above the group", job("0\n", "pod"), 3 * kGiB, false},
      {"writeback off: the memory limit still", job("0\n", "pod/job"), 768 * kMiB, true},
  });
}

// Past memory.swap.high the kernel throttles a group's allocations without
// end: each level's swap is bound by the lower of memory.swap.max and
// memory.swap.high.
TEST(MemoryRoomRulesTest, BindsTheSwapByMemorySwapHigh) {
  const auto job = [](const std::string& at) {
    return V2Group("/pod/job", Meminfo(16 * kGiB, 8 * kGiB),
                   {{"unified/pod/job/memory.max", Bytes(kGiB)},
                    {"unified/pod/job/memory.current", Bytes(0)},
                    {"unified/pod/job/memory.swap.max", "max\n"},
                    {"unified/pod/job/memory.swap.current", Bytes(0)},
                    {"unified/" + at + "/memory.swap.high", Bytes(512 * kMiB)}});
  };
  ExpectLists({
      {"within the group's swap.high", job("pod/job"), 1280 * kMiB, true},
      {"past the group's swap.high", job("pod/job"), 2 * kGiB, false},
      {"past its parent's", job("pod"), 2 * kGiB, false},
  });
}

// A memory policy that binds the task to some nodes (MPOL_BIND: numactl
// --membind) bounds it by what those nodes have; the status's list shows
// the cpuset's nodes, not the policy's. The other policies take memory from
// every node at last.
TEST(MemoryRoomRulesTest, BindsByTheNodesOfTheMemoryPolicy) {
  const auto bound = [](const std::string& policy) {
    return KernelFiles{{"meminfo", Meminfo(20 * kGiB)},
                       {"status", "Name:\tdice\nMems_allowed_list:\t0-1\n"},
                       {"nodes/has_memory", "0-1\n"},
                       {"nodes/node0/meminfo", "Node 0 MemFree: " + Kibibytes(2 * kGiB) + "\n"},
                       {"nodes/node1/meminfo", "Node 1 MemFree: " + Kibibytes(18 * kGiB) + "\n"},
                       {"mempolicy", policy}};
  };
  ExpectLists({
      {"MPOL_BIND to node 0: a list within it", bound("2 0\n"), 1536 * kMiB, true},
      {"MPOL_BIND to node 0: a list past it", bound("2 0\n"), 4 * kGiB, false},
      {"MPOL_BIND with static nodes", bound(std::to_string(MPOL_BIND | MPOL_F_STATIC_NODES) + " 0\n"),
       4 * kGiB, false},
      {"MPOL_BIND to both", bound("2 0-1\n"), 4 * kGiB, true},
      {"MPOL_BIND with nodes relative to the cpuset's",
       bound(std::to_string(MPOL_BIND | MPOL_F_RELATIVE_NODES) + " 0\n"), 4 * kGiB, true},
      {"MPOL_PREFERRED", bound("1 0\n"), 4 * kGiB, true},
      {"MPOL_INTERLEAVE", bound("3 0\n"), 4 * kGiB, true},
      {"MPOL_PREFERRED_MANY", bound("5 0\n"), 4 * kGiB, true},
      {"MPOL_DEFAULT", bound("0\n"), 4 * kGiB, true},
  });
}

// ZFS's cache (ARC) is not in MemAvailable, and OpenZFS shrinks it under
// pressure to its floor, c_min: what lies above the floor is room.
TEST(MemoryRoomRulesTest, CountsZfsCacheAboveItsFloor) {
  const auto arc = [](uint64_t size, uint64_t floor) {
    return KernelFiles{{"meminfo", Meminfo(2 * kGiB)},
                       {"arcstats",
                        "13 1 0x01 123 33456 14637424567 1234567890123\nname  type  data\n"
                        "hits  4  123456\nsize  4  " +
                            std::to_string(size) + "\nc_min  4  " + std::to_string(floor) + "\n"}};
  };
  ExpectLists({
      {"an ARC of 8 GiB above a floor of 1 GiB", arc(8 * kGiB, kGiB), 4 * kGiB, true},
      {"an ARC of 8 GiB above a floor of 7 GiB", arc(8 * kGiB, 7 * kGiB), 4 * kGiB, false},
      {"no ARC", {{"meminfo", Meminfo(2 * kGiB)}}, 4 * kGiB, false},
  });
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

// Where the process's group cannot be named (/proc/self/cgroup unreadable
// or empty), a cgroup2 mount of the root "/" (a container's own cgroup
// namespace) still holds its group's files at its top; a carriage return
// ends a line of /proc/self/cgroup.
TEST(MemoryRoomRulesTest, FindsTheGroupWhereItCannotBeNamed) {
  const KernelFiles container = {{"meminfo", Meminfo(16 * kGiB)},
                                 {"mountinfo", kUnifiedMount},
                                 {"unified/memory.max", Bytes(kGiB)},
                                 {"unified/memory.current", Bytes(0)},
                                 {"unified/job/memory.max", Bytes(kGiB / 2)},
                                 {"unified/job/memory.current", Bytes(0)}};
  const auto with = [&](const std::string& cgroup) {
    KernelFiles files = container;
    files.emplace_back("cgroup", cgroup);
    return files;
  };
  ExpectLists({
      {"no group list: a list within the top's limit", container, 768 * kMiB, true},
      {"no group list: a list past it", container, 2 * kGiB, false},
      {"an empty group list", with(""), 2 * kGiB, false},
      {"a relative path", with("0::job\n"), 2 * kGiB, false},
      {"carriage returns and line feeds: a list within the group's limit", with("0::/job\r\n"), 384 * kMiB,
       true},
      {"carriage returns and line feeds: a list past it", with("0::/job\r\n"), 768 * kMiB, false},
      {"carriage returns alone", with("1:name=systemd:/\r0::/job\r"), 768 * kMiB, false},
  });
}

// Where the kernel does not tell MemAvailable (before 3.14), the page cache
// is room but for Shmem (tmpfs, shared memory), which only swap can free.
TEST(MemoryRoomRulesTest, CountsNoTmpfsAsRoomOnOldKernels) {
  const KernelFiles files = {{"meminfo", "MemTotal: " + Kibibytes(16 * kGiB) +
                                             "\nMemFree: " + Kibibytes(kGiB) +
                                             "\nBuffers: 0 kB\nCached: " + Kibibytes(4 * kGiB) +
                                             "\nSwapFree: 0 kB\nShmem: " + Kibibytes(3 * kGiB) + "\n"}};
  ExpectLists({
      {"free memory and the cache but tmpfs", files, 1536 * kMiB, true},
      {"a list that would need the tmpfs", files, 3 * kGiB, false},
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
