/*
 * Runs the line parsers over whole texts and compares what they gather with tables of expected
 * figures. ParseTextLines feeds each line of a text to one parser along with a target, which is
 * made anew for each case so that nothing carries over. The expected values also pin down the
 * edges: missing numbers, names that only resemble the wanted ones, and sizes too large for 64
 * bits.
 */
#include "machine_memory_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file_lines.h"

namespace {

constexpr uint64_t KiB(uint64_t kibibytes) { return kibibytes * 1024; }

// The figures start as kUnknown, so one that the text does not tell stays so and can be told apart
// from a figure of zero.
MemoryFigures MeminfoOf(std::string_view text) {
  MemoryFigures figures;
  ParseTextLines(text, figures, ParseMeminfoLine);
  return figures;
}

// The largest size that fits is 18014398509481983 KiB, which is 2^64 - 1024 bytes; one KiB more
// would be 2^64, so that figure is expected as kUnknown. In "Node MemFree: 64 kB" the parser drops
// "MemFree:" as if it were the node's number, and no name is left to match.
TEST(MachineMemoryTextTest, ParsesMeminfo) {
  const struct {
    const char* what;
    std::string text;
    // Figures that a case does not name keep their default, kUnknown, and so are checked to be
    // untouched.
    MemoryFigures figures;
  } cases[] = {
      {"the kernel's lines",
       "MemTotal:       24000000 kB\nMemFree:         2000000 kB\nMemAvailable:    3000000 kB\n"
       "Buffers:           10240 kB\nCached:            40960 kB\nSwapCached:          512 kB\n"
       "Active(file):      20480 kB\nInactive(file):    16384 kB\nSwapTotal:       1000000 kB\n"
       "SwapFree:         999000 kB\nShmem:              4096 kB\nShmemHugePages:        0 kB\n"
       "HugePages_Total:       0\n",
       {.available = KiB(3000000),
        .free = KiB(2000000),
        .buffers = KiB(10240),
        .cached = KiB(40960),
        .shmem = KiB(4096),
        .activeFile = KiB(20480),
        .inactiveFile = KiB(16384),
        .swapFree = KiB(999000)}},
      {"none of the figures", "MemTotal: 24000000 kB\nSwapTotal: 0 kB\n", {}},
      {"a figure without its number", "MemAvailable: kB\nMemFree:\n", {}},
      {"tabs, carriage returns, no line feed at the end",
       "MemAvailable:\t100 kB\r\nMemFree:\t\t200 kB",
       {.available = KiB(100), .free = KiB(200)}},
      {"the most bytes there are, and a kibibyte more",
       "MemAvailable: 18014398509481983 kB\nMemFree: 18014398509481984 kB\n",
       {.available = KiB(18014398509481983)}},
      {"a node's lines",
       "Node 0 MemTotal:       12582912 kB\nNode 0 MemFree:         1048576 kB\n"
       "Node 0 Active(file):     524288 kB\nNode 0 Inactive(file):   262144 kB\n"
       "Node 0 Active(anon):    4194304 kB\n",
       {.free = KiB(1048576), .activeFile = KiB(524288), .inactiveFile = KiB(262144)}},
      {"a node of two digits, tabs between", "Node 12\tMemFree:\t64 kB\n", {.free = KiB(64)}},
      {"a line that only begins like a node's", "Node MemFree: 64 kB\n", {}},
  };
  for (const auto& c : cases) {
    const MemoryFigures figures = MeminfoOf(c.text);
    EXPECT_EQ(figures.available, c.figures.available) << c.what;
    EXPECT_EQ(figures.free, c.figures.free) << c.what;
    EXPECT_EQ(figures.buffers, c.figures.buffers) << c.what;
    EXPECT_EQ(figures.cached, c.figures.cached) << c.what;
    EXPECT_EQ(figures.shmem, c.figures.shmem) << c.what;
    EXPECT_EQ(figures.activeFile, c.figures.activeFile) << c.what;
    EXPECT_EQ(figures.inactiveFile, c.figures.inactiveFile) << c.what;
    EXPECT_EQ(figures.swapFree, c.figures.swapFree) << c.what;
  }
}

// Swap on a device that keeps it in memory (zram, a RAM disk) frees no
// memory for pages that do not compress: its free space is counted, to be
// taken from the free swap. Swap on a disk or in a file is not.
TEST(MachineMemoryTextTest, CountsTheFreeSwapKeptInMemory) {
  // The heading goes through the parser like the other lines; its first word, "Filename", is no
  // device kept in memory, so it adds nothing.
  const std::string heading = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n";
  const struct {
    const char* what;
    std::string text;
    // The sum over all the lines of the text, in bytes. With two zram devices and a RAM disk it is
    // 100 - 10, 200 - 20 and 300 - 0, that is 570 KiB. A size of 2^64 bytes brings the sum to
    // kUnknown.
    uint64_t freeInMemory;
  } cases[] = {
      {"zram", heading + "/dev/zram0                              partition\t8388608\t\t1024\t\t100\n",
       KiB(8388608 - 1024)},
      {"zram beside a disk",
       heading + "/dev/zram0 partition 6291456 1048576 100\n/dev/sda2 partition 4194304 1048576 -2\n",
       KiB(6291456 - 1048576)},
      {"two zram devices and a RAM disk",
       heading +
           "/dev/zram0 partition 100 10 5\n/dev/zram1 partition 200 20 5\n/dev/ram0 partition 300 0 -2\n",
       KiB(90 + 180 + 300)},
      {"a disk and a swap file", heading + "/dev/sda2 partition 4194304 0 -2\n/swapfile file 8388608 0 -3\n",
       0},
      {"the heading alone", heading, 0},
      {"more used than its size", "/dev/zram0 partition 100 200 100\n", 0},
      {"a line cut short", "/dev/zram0 partition 100\n", 0},
      {"sizes past what bytes can count", "/dev/zram0 partition 18014398509481984 0 100\n", kUnknown},
  };
  for (const auto& c : cases) {
    // The parser adds to this value and never resets it, so it has to start at 0, not at kUnknown.
    uint64_t freeInMemory = 0;
    ParseTextLines(c.text, freeInMemory, ParseSwapsLine);
    EXPECT_EQ(freeInMemory, c.freeInMemory) << c.what;
  }
}

// The first two lines of the OpenZFS text are headings and must set nothing. Names are matched
// whole, so size_max and c_min_x are passed over, and a value that is missing or is no number
// leaves kUnknown.
TEST(MachineMemoryTextTest, ParsesZfsCacheFigures) {
  const struct {
    const char* what;
    std::string text;
    uint64_t size;
    uint64_t floor;
  } cases[] = {
      {"OpenZFS's lines",
       "13 1 0x01 147 39984 4917538443 4331247287693\nname                            type data\n"
       "hits                            4    123456\nsize                            4    8589934592\n"
       "c_min                           4    1073741824\nc_max                           4    17179869184\n",
       8589934592, 1073741824},
      {"no floor", "size 4 1024\n", 1024, kUnknown},
      {"figures that are not numbers", "size 4 many\nc_min 4\n", kUnknown, kUnknown},
      {"names that only begin like theirs", "size_max 4 1\nc_min_x 4 2\n", kUnknown, kUnknown},
  };
  for (const auto& c : cases) {
    ArcFigures figures;
    ParseTextLines(c.text, figures, ParseArcstatsLine);
    EXPECT_EQ(figures.size, c.size) << c.what;
    EXPECT_EQ(figures.floor, c.floor) << c.what;
  }
}

// Lists the set's nodes in ascending order, so the expected vectors must be in that order too. It
// goes through every number below kMaxNodes, and thus also finds a node that was set by mistake.
std::vector<size_t> NodesOf(const NodeSet& set) {
  std::vector<size_t> nodes;
  for (size_t node = 0; node < kMaxNodes; ++node) {
    if (set.Holds(node)) nodes.push_back(node);
  }
  return nodes;
}

// A text, whether a list of nodes is read from it, and its nodes.
struct NodesCase {
  const char* what;
  std::string text;
  bool read;
  // Compared only where read is true; the cases that are refused leave it empty.
  std::vector<size_t> nodes;
};

// The nodes 0, 65 and 1023 fall in different words of the set: 65 is bit 1 of word 1, and 1023 is
// bit 63 of word 15, the last there is. 1024 is the first number refused.
TEST(MachineMemoryTextTest, ParsesNodeLists) {
  const NodesCase cases[] = {
      {"one node", "0", true, {0}},
      {"ranges and nodes", "0-3,8,10-11", true, {0, 1, 2, 3, 8, 10, 11}},
      {"nodes beyond the first word", "0,65,1023", true, {0, 65, 1023}},
      {"blanks around it", " \t1-2 ", true, {1, 2}},
      {"empty", "", false, {}},
      {"blanks alone", "  ", false, {}},
      {"a node past the most there may be", "0,1024", false, {}},
      {"a range backwards", "3-1", false, {}},
      {"an empty item", "0,,1", false, {}},
      {"not a number", "zero", false, {}},
  };
  for (const auto& c : cases) {
    NodeSet nodes;
    EXPECT_EQ(ParseNodeList(c.text, nodes), c.read) << c.what;
    // A refused list may leave part of its nodes behind: "0,1024" has added 0 before 1024 is
    // turned down. The set is therefore compared only after a success.
    if (c.read) {
      EXPECT_EQ(NodesOf(nodes), c.nodes) << c.what;
    }
  }
  // The two sets share node 0, and each has a node that the other lacks, 1 in low and 65 in high,
  // so each holds beyond the other, while no set holds beyond itself.
  NodeSet low;
  NodeSet high;
  ASSERT_TRUE(ParseNodeList("0-1", low));
  ASSERT_TRUE(ParseNodeList("0,65", high));
  // Node 65 lies in the second word, so this holds only if the comparison goes past the first.
  EXPECT_TRUE(high.HoldsBeyond(low));
  EXPECT_FALSE(low.HoldsBeyond(low));
  EXPECT_TRUE(low.HoldsBeyond(high));
}

// Mems_allowed, the mask, comes before Mems_allowed_list and must not be taken for it. A text
// without the list and a list that cannot be parsed both end with read as false.
TEST(MachineMemoryTextTest, TakesTheAllowedNodesOfTheStatus) {
  const NodesCase cases[] = {
      {"the kernel's lines",
       "Name:\tdice\nCpus_allowed_list:\t0-7\nMems_allowed:\t00000000,00000003\nMems_allowed_list:\t0-1\n"
       "voluntary_ctxt_switches:\t1\n",
       true,
       {0, 1}},
      {"no list of nodes", "Name:\tdice\nMems_allowed:\t1\n", false, {}},
      {"a list that is not one", "Mems_allowed_list:\t0-x\n", false, {}},
  };
  for (const auto& c : cases) {
    // Made anew for each case, since read starts as false and changes only at a Mems_allowed_list
    // line; a value kept from the case before would hide a missing list.
    AllowedNodes allowed;
    ParseTextLines(c.text, allowed, ParseStatusLine);
    EXPECT_EQ(allowed.read, c.read) << c.what;
    if (c.read) {
      EXPECT_EQ(NodesOf(allowed.nodes), c.nodes) << c.what;
    }
  }
}

}  // namespace
