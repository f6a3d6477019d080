#include "machine_memory.h"

#include <gtest/gtest.h>
#include <linux/mempolicy.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_kernel.h"
#include "file_lines.h"

namespace {

// The machine's files of a case, and what it can give.
struct MachineCase {
  const char* what;
  KernelFiles files;
  uint64_t available;
  uint64_t swapFree;
};

void ExpectMachines(const std::vector<MachineCase>& cases) {
  for (const MachineCase& c : cases) {
    FakeKernel kernel;
    ASSERT_TRUE(kernel.Ready());
    kernel.Write(c.files);
    const MachineMemory machine = ReadMachineMemory(kernel.Sources());
    EXPECT_EQ(machine.available, c.available) << c.what;
    EXPECT_EQ(machine.swapFree, c.swapFree) << c.what;
  }
}

// What can be had without swapping: what the kernel tells, or on kernels
// that do not tell it, free memory, buffers and page cache but tmpfs; where
// /proc hides meminfo, what the nodes or sysinfo(2) tell is free. ZFS's
// cache gives back what lies above its floor.
TEST(MachineMemoryTest, TakesTheAvailableMemory) {
  ExpectMachines({
      {"MemAvailable",
       {{"meminfo", "MemTotal: 25165824 kB\nMemFree: 1048576 kB\nMemAvailable: 4194304 kB\n"}},
       4 * kGiB,
       0},
      {"a kernel before 3.14: free, buffers and cache",
       {{"meminfo",
         "MemTotal: 25165824 kB\nMemFree: 768000 kB\nBuffers: 10240 kB\nCached: 40960 kB\n"
         "SwapTotal: 0 kB\nSwapFree: 0 kB\n"}},
       (768000 + 10240 + 40960) * uint64_t{1024},
       0},
      {"a kernel before 3.14: tmpfs in the cache is not room",
       {{"meminfo", "MemFree: 768000 kB\nBuffers: 10240 kB\nCached: 40960 kB\nShmem: 30720 kB\n"}},
       (768000 + 10240 + 10240) * uint64_t{1024},
       0},
      {"a kernel before 3.14: more tmpfs told than cache",
       {{"meminfo", "MemFree: 768000 kB\nCached: 40960 kB\nShmem: 51200 kB\n"}},
       768000 * uint64_t{1024},
       0},
      {"nothing told", {{"meminfo", "MemTotal: 25165824 kB\n"}}, kUnknown, 0},
      {"no meminfo", {}, kUnknown, 0},
      {"no meminfo: what the nodes have free and in their file cache, and sysinfo's free swap",
       {{"nodes/has_memory", "0,2\n"},
        {"nodes/node0/meminfo", "Node 0 MemFree: 1024 kB\nNode 0 Active(file): 512 kB\n"},
        {"nodes/node2/meminfo", "Node 2 MemFree: 2048 kB\nNode 2 Inactive(file): 256 kB\n"},
        {"sysinfo", "1000 1000 256 4096\n"}},
       (1024 + 512 + 2048 + 256) * uint64_t{1024},
       kMiB},
      {"no meminfo, a node's figures unreadable: sysinfo's free memory and buffers",
       {{"nodes/has_memory", "0-1\n"},
        {"nodes/node0/meminfo", "Node 0 MemFree: 1024 kB\n"},
        {"sysinfo", "1000 24 256 4096\n"}},
       uint64_t{1024} * 4096,
       kMiB},
      {"no meminfo: sysinfo's free swap less that on zram",
       {{"sysinfo", "0 0 2048 4096\n"}, {"swaps", "/dev/zram0 partition 4096 0 100\n"}},
       0,
       4 * kMiB},
      {"nothing to read, and no sysinfo", {{"swaps", "/dev/sda1 partition 4096 0 -2\n"}}, kUnknown, 0},
      {"ZFS's cache above its floor",
       {{"meminfo", "MemAvailable: 4194304 kB\n"}, {"arcstats", "size 4 3221225472\nc_min 4 1073741824\n"}},
       6 * kGiB,
       0},
      {"ZFS's cache below its floor",
       {{"meminfo", "MemAvailable: 4194304 kB\n"}, {"arcstats", "size 4 1\nc_min 4 2\n"}},
       4 * kGiB,
       0},
      {"ZFS's cache without its floor",
       {{"meminfo", "MemAvailable: 4194304 kB\n"}, {"arcstats", "size 4 1024\n"}},
       4 * kGiB,
       0},
      {"a meminfo that cannot be read whole, a line of it past the bound",
       {{"meminfo", "MemAvailable: 4194304 kB\nSwapFree: 4194304 kB\n" + std::string(kMaxLineLength, ' ')}},
       kUnknown,
       0},
  });
}

// The free swap on devices that keep it in memory (machine_memory_text.h)
// is no room: it is taken from SwapFree.
TEST(MachineMemoryTest, CountsNoSwapKeptInMemory) {
  const std::string meminfo = "MemAvailable: 4194304 kB\nSwapFree: " + Kibibytes(8 * kGiB) + "\n";
  ExpectMachines({
      {"swap on zram alone",
       {{"meminfo", meminfo}, {"swaps", "/dev/zram0 partition 8388608 0 100\n"}},
       4 * kGiB,
       0},
      {"zram beside a disk: the disk's free swap",
       {{"meminfo", meminfo},
        {"swaps", "/dev/zram0 partition 6291456 1048576 100\n/dev/sda2 partition 4194304 1048576 -2\n"}},
       4 * kGiB,
       3 * kGiB},
      {"no table of swaps", {{"meminfo", meminfo}}, 4 * kGiB, 8 * kGiB},
  });
}

// A process that may take memory from some of the NUMA nodes that have it
// (a cpuset's mems, a memory policy that binds it) has no more than those
// nodes have free or in their page cache.
TEST(MachineMemoryTest, CountsOnlyTheNodesTheProcessMayUse) {
  const KernelFiles nodes = {
      {"meminfo", "MemAvailable: " + Kibibytes(20 * kGiB) + "\nSwapFree: 0 kB\n"},
      {"nodes/has_memory", "0-1\n"},
      {"nodes/node0/meminfo", "Node 0 MemTotal:       12582912 kB\nNode 0 MemFree:        " +
                                  Kibibytes(kGiB) + "\nNode 0 Active(file):     " + Kibibytes(512 * kMiB) +
                                  "\nNode 0 Inactive(file):   " + Kibibytes(512 * kMiB) +
                                  "\nNode 0 Active(anon):     " + Kibibytes(4 * kGiB) + "\n"},
      {"nodes/node1/meminfo", "Node 1 MemFree:        " + Kibibytes(18 * kGiB) + "\n"},
  };
  const auto withStatus = [&](const std::string& allowed) {
    auto files = nodes;
    files.emplace_back(
        "status", "Name:\tdice\nCpus_allowed_list:\t0-7\nMems_allowed:\t1\nMems_allowed_list:\t" + allowed +
                      "\nvoluntary_ctxt_switches:\t1\n");
    return files;
  };
  // A memory policy (numactl --membind) and, where there is one, the
  // cpuset's nodes.
  const auto withPolicy = [&](const std::string& policy, bool status = true,
                              const std::string& allowed = "0-1") {
    auto files = status ? withStatus(allowed) : nodes;
    files.emplace_back("mempolicy", policy + "\n");
    return files;
  };
  auto unreadableNode = withStatus("0");
  unreadableNode.erase(unreadableNode.begin() + 2);  // node 0's meminfo
  ExpectMachines({
      {"node 0 of two", withStatus("0"), 2 * kGiB, 0},
      {"node 1 of two", withStatus("1"), 18 * kGiB, 0},
      {"both nodes", withStatus("0-1"), 20 * kGiB, 0},
      {"every node, and one without memory", withStatus("0-2"), 20 * kGiB, 0},
      {"nodes beyond those the table can hold", withStatus("0,4096"), 20 * kGiB, 0},
      {"nodes of 64 and more",
       {{"meminfo", "MemAvailable: " + Kibibytes(20 * kGiB) + "\n"},
        {"status", "Mems_allowed_list:\t0,65\n"},
        {"nodes/has_memory", "0,65-66\n"},
        {"nodes/node0/meminfo", "Node 0 MemFree: " + Kibibytes(kGiB) + "\n"},
        {"nodes/node65/meminfo", "Node 65 MemFree: " + Kibibytes(kGiB) + "\n"},
        {"nodes/node66/meminfo", "Node 66 MemFree: " + Kibibytes(18 * kGiB) + "\n"}},
       2 * kGiB,
       0},
      {"node 0 of two by the memory policy, both by the cpuset", withPolicy("2 0"), 2 * kGiB, 0},
      {"node 1 by the memory policy, without a status", withPolicy("2 1", false), 18 * kGiB, 0},
      // Policies that take memory from every node once theirs have none, or
      // whose mask is not the nodes it stands for, bind the process to none.
      {"node 0 preferred", withPolicy(std::to_string(MPOL_PREFERRED) + " 0"), 20 * kGiB, 0},
      {"node 0 interleaved", withPolicy(std::to_string(MPOL_INTERLEAVE) + " 0"), 20 * kGiB, 0},
      {"node 0 preferred among many", withPolicy(std::to_string(MPOL_PREFERRED_MANY) + " 0"), 20 * kGiB, 0},
      {"node 0 bound relative to the cpuset's nodes",
       withPolicy(std::to_string(MPOL_BIND | MPOL_F_RELATIVE_NODES) + " 0"), 20 * kGiB, 0},
      {"the node's figures cannot be read", unreadableNode, 20 * kGiB, 0},
      {"no status", nodes, 20 * kGiB, 0},
  });
}

TEST(MachineMemoryTest, ReadsTheSwappiness) {
  for (const auto& [text, swappiness] :
       std::vector<std::pair<std::string, uint64_t>>{{"0\n", 0}, {"60\n", 60}, {"", kUnknown}}) {
    FakeKernel kernel;
    ASSERT_TRUE(kernel.Ready());
    kernel.Write("swappiness", text);
    EXPECT_EQ(ReadMachineMemory(kernel.Sources()).swappiness, swappiness) << text;
  }
}

}  // namespace
