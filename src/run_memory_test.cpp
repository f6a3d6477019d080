#include "run_memory.h"

#include <sys/sysinfo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fake_kernel.h"

namespace {

// A run whose list takes a mebibyte or more fits only where the list, with
// what the run needs beside it, fits in the room that the kernel's files
// tell of: here what the machine has available, and a control group's
// limit.
class RunMemoryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kernel_.Ready());
    kernel_.Write("mountinfo", "30 23 0:26 / @ rw - cgroup2 cgroup2 rw\n");
  }

  // The machine has room bytes available and no swap; the process's group
  // has groupRoom bytes left under its limit, or no limit.
  MemorySources Kernel(uint64_t room, std::optional<uint64_t> groupRoom = std::nullopt) {
    kernel_.Write("meminfo", "MemAvailable: " + std::to_string(room >> 10) + " kB\nSwapFree: 0 kB\n");
    kernel_.Write("cgroup", groupRoom ? "0::/job\n" : "0::/\n");
    if (groupRoom) {
      kernel_.Write("job/memory.max", Bytes(*groupRoom + 8 * kMiB));
      kernel_.Write("job/memory.current", Bytes(8 * kMiB));
    }
    return kernel_.Sources();
  }

  FakeKernel kernel_;
};

TEST_F(RunMemoryTest, FitsOnlyWhereTheWholeRunFits) {
  constexpr int64_t kWideDie = int64_t{1} << 32;  // four bytes a value
  const struct {
    const char* what;
    uint64_t room;
    std::optional<uint64_t> groupRoom;
    uint64_t listBytes;
    bool held;
  } cases[] = {
      {"half the room", 64 * kMiB, std::nullopt, 32 * kMiB, true},
      {"the room less what the run needs beside it", 64 * kMiB, std::nullopt, 61 * kMiB, true},
      {"the list and the run a little past the room", 64 * kMiB, std::nullopt, 62 * kMiB, false},
      {"the list the size of the room", 64 * kMiB, std::nullopt, 64 * kMiB, false},
      {"a list of a mebibyte, no room at all", 0, std::nullopt, kMiB, false},
      {"a smaller list is left to the mapping", 0, std::nullopt, kMiB - 256, true},
      {"within the group's room", 8192 * kMiB, 48 * kMiB, 40 * kMiB, true},
      {"past the group's room", 8192 * kMiB, 48 * kMiB, 47 * kMiB, false},
  };
  for (const auto& c : cases) {
    const auto throws = static_cast<int64_t>(c.listBytes / 4);
    EXPECT_EQ(RunFitsInMemory(throws, kWideDie, Kernel(c.room, c.groupRoom)), c.held) << c.what;
  }
}

// A list of 2^64 + 256 bytes, which a size in 64 bits would take for 256,
// never fits, whatever the room.
TEST_F(RunMemoryTest, NeverFitsAListPastWhat64BitsCount) {
  EXPECT_FALSE(RunFitsInMemory((int64_t{1} << 62) + 64, int64_t{1} << 32, Kernel(uint64_t{1} << 62)));
}

// Where none of the kernel's files can be read (no /proc), the bound is
// what sysinfo(2) tells is free, never its totals: here 1 GiB free of
// 64 GiB of memory and swap.
TEST(RunMemoryWithoutKernelFilesTest, BoundsTheRunByWhatIsFree) {
  const MemorySources nowhere{.meminfo = "/nonexistent/meminfo",
                              .swaps = "/nonexistent/swaps",
                              .swappiness = "/nonexistent/swappiness",
                              .status = "/nonexistent/status",
                              .nodes = "/nonexistent/nodes",
                              .mountinfo = "/nonexistent/mountinfo",
                              .cgroup = "/nonexistent/cgroup",
                              .arcstats = "/nonexistent/arcstats",
                              .systemInfo =
                                  [](struct sysinfo* info) {
                                    *info = {};
                                    info->totalram = 48UL << 18;  // pages of 4 KiB
                                    info->totalswap = 16UL << 18;
                                    info->freeram = 1UL << 18;
                                    info->mem_unit = 4096;
                                    return 0;
                                  },
                              .memoryPolicy = [](int* /*mode*/, unsigned long* /*nodeMask*/,
                                                 unsigned long /*maxNode*/) -> long { return -1; }};
  constexpr int64_t kWideDie = int64_t{1} << 32;  // four bytes a value
  EXPECT_TRUE(RunFitsInMemory(int64_t{512} << 20 >> 2, kWideDie, nowhere));
  EXPECT_FALSE(RunFitsInMemory(int64_t{2} << 30 >> 2, kWideDie, nowhere));
}

}  // namespace
