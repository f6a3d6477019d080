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

// A machine with 10 GiB available, the free swap given, and the swappiness
// given.
MachineMemory Machine(uint64_t swapFree, uint64_t swappiness = 60) {
  return {10 * kGiB, swapFree, swappiness};
}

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
