/*
 * Feeds texts written out in the tests through ParseTextLines, which hands each line to one of the
 * three parsers, and compares what has been gathered with what is expected. The group and
 * memory.stat tests look straight at the struct filled. The mount tests go through MountsOf, which
 * sets up a search, parses a whole table into it, asks ChosenMount for each hierarchy, and gives
 * the held bytes back last. The cases stand in tables, and a case that fails prints its label and
 * lets the rest run.
 */
#include "control_group_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file_lines.h"

namespace {

// The groups of a text of /proc/self/cgroup, each "(none)" where it names
// none.
struct Groups {
  std::string unified;
  std::string memory;
  // Comparing both hierarchies at once also catches a path that lands in the wrong one.
  bool operator==(const Groups&) const = default;
};

// A path held begins with '/', so "(none)" cannot be mistaken for one.
std::string PathOf(const GroupPath& group) { return group.named ? std::string(group.View()) : "(none)"; }

// Controllers count by their whole names between commas: "cpuacct,memory" has memory among them,
// "memoryx,xmemory" does not. The path is all that follows the second colon, so "0::/a:b" gives
// "/a:b".
TEST(ControlGroupTextTest, TakesTheProcesssGroups) {
  // The slash and kMaxGroupPath - 1 letters make 4096 bytes, exactly what a GroupPath holds. The
  // case with one more 'g', 4097 bytes, must name none rather than a path cut short.
  const std::string longest = "/" + std::string(kMaxGroupPath - 1, 'g');
  const struct {
    const char* what;
    std::string text;
    Groups groups;
  } cases[] = {
      {"v2", "0::/user.slice/app\n", {"/user.slice/app", "(none)"}},
      {"v1's memory controller",
       "12:pids:/job\n4:memory:/docker/1a2b\n1:name=systemd:/x\n",
       {"(none)", "/docker/1a2b"}},
      {"memory among other controllers", "4:cpuacct,memory:/job\n", {"(none)", "/job"}},
      {"controllers whose names only begin like memory's", "4:memoryx,xmemory:/job\n", {"(none)", "(none)"}},
      {"both, as a hybrid host has them", "4:memory:/a\n0::/b\n", {"/b", "/a"}},
      {"the root", "0::/\n", {"/", "(none)"}},
      {"a colon in the path", "0::/a:b\n", {"/a:b", "(none)"}},
      {"the first line of a hierarchy", "0::/first\n0::/second\n", {"/first", "(none)"}},
      {"an empty path", "0::\n", {"(none)", "(none)"}},
      {"a relative path", "0::job\n4:memory:job\n", {"(none)", "(none)"}},
      {"the longest path held", "0::" + longest + "\n", {longest, "(none)"}},
      {"a longer one", "0::" + longest + "g\n", {"(none)", "(none)"}},
      {"no line at all", "", {"(none)", "(none)"}},
      {"carriage returns before the line feeds", "4:memory:/a\r\n0::/b\r\n", {"/b", "/a"}},
      {"carriage returns alone", "4:memory:/a\r0::/b\r", {"/b", "/a"}},
  };
  for (const auto& c : cases) {
    // Fresh for each case: the first path of a hierarchy counts, so groups used again would keep
    // those of the case before.
    ProcessGroups groups;
    ParseTextLines(c.text, groups, ParseCgroupLine);
    // The parentheses around Groups{...} are needed, as the macro would otherwise take the comma
    // between the braces for one between its own arguments.
    EXPECT_EQ((Groups{PathOf(groups.unified), PathOf(groups.memory)}), c.groups) << c.what;
  }
}

// The mount chosen of a search, "mount point, root length", or "(none)".
std::string ChosenOf(const GroupMounts& mounts) {
  const GroupMount* const mount = ChosenMount(mounts);
  // The number is the length of the mount's root: 1 for "/", 12 for "/docker/1a2b".
  return mount == nullptr ? "(none)"
                          : std::string(mount->mountPoint) + ", " + std::to_string(mount->rootLength);
}

// The mounts chosen in a mount table for a v2 group and a v1 group ("" for
// none sought).
Groups MountsOf(const std::string& table, std::string_view unifiedPath, std::string_view memoryPath) {
  MountSearch search;
  search.unified.sought = !unifiedPath.empty();
  search.unified.path = unifiedPath;
  search.memory.sought = !memoryPath.empty();
  search.memory.path = memoryPath;
  ParseTextLines(std::string_view(table), search, ParseMountinfoLine);
  // Copied into strings before the release below, since the mount points chosen lie in the bytes
  // the search holds.
  Groups chosen{ChosenOf(search.unified), ChosenOf(search.memory)};
  ReleaseMountSearch(search);
  return chosen;
}

// The fourth field is the root mounted and the fifth the mount point; after the lone "-" come the
// file system's type, its source and its options. The line feed at the end lets the cases join
// lines into a table.
const std::string kUnifiedMount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid shared:9 - cgroup2 cgroup2 rw\n";
const std::string kMemoryMount =
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:15 - cgroup cgroup rw,memory\n";

TEST(ControlGroupTextTest, FindsTheMountsOfEachHierarchy) {
  // The cpu hierarchy has the type cgroup too, so only the options after the source tell the
  // memory controller's mount from it.
  const struct {
    const char* what;
    std::string table;
    std::string unifiedPath;
    std::string memoryPath;
    Groups chosen;
  } cases[] = {
      {"v2 and v1 in one table",
       "23 1 8:1 / / rw,relatime - ext4 /dev/vda rw\n" + kUnifiedMount +
           "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n" + kMemoryMount,
       "/job",
       "/job",
       {"/sys/fs/cgroup, 1", "/sys/fs/cgroup/memory, 1"}},
      {"only the hierarchy sought",
       kUnifiedMount + kMemoryMount,
       "/job",
       "",
       {"/sys/fs/cgroup, 1", "(none)"}},
      {"memory among other controllers",
       "36 32 0:33 / /m rw - cgroup cgroup rw,cpuacct,memory,nosuid\n",
       "",
       "/job",
       {"(none)", "/m, 1"}},
      {"memory as the source, not among the options",
       "36 32 0:33 / /m rw - cgroup x,memory,y rw,cpu\n",
       "",
       "/job",
       {"(none)", "(none)"}},
      {"optional fields before the separator",
       "30 23 0:26 / /u rw shared:9 master:3 propagate_from:2 unbindable - cgroup2 cgroup2 rw\n",
       "/job",
       "",
       {"/u, 1", "(none)"}},
      {"a line cut short, a line without a separator",
       "30 23 0:26 /\n30 23 0:26 / /u rw cgroup2 cgroup2 rw\n",
       "/job",
       "/job",
       {"(none)", "(none)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MountsOf(c.table, c.unifiedPath, c.memoryPath), c.chosen) << c.what;
}

// A case of the v2 mount chosen for the group at path: "mount point, root
// length", or "(none)".
struct MountCase {
  const char* what;
  std::string table;
  std::string path;
  std::string chosen;
};

void ExpectChosenMounts(const std::vector<MountCase>& cases) {
  // The empty third argument leaves the v1 hierarchy unsought, so only the v2 choice is compared.
  for (const MountCase& c : cases) EXPECT_EQ(MountsOf(c.table, c.path, "").unified, c.chosen) << c.what;
}

// A mount holds the group where its root is the group or one above it: a
// container's own group mounted as the root holds the groups below it, and
// neither its siblings nor any group outside it. Of those that hold it, the
// one that shows more of the groups above is chosen.
TEST(ControlGroupTextTest, ChoosesAMountWhoseRootHoldsTheGroup) {
  // "/docker/1a2bc" begins with the same 12 bytes as this root, yet is a sibling: the root must
  // end where the path does or before a '/'.
  const std::string container = "30 23 0:26 /docker/1a2b /u rw - cgroup2 cgroup2 rw\n";
  // In the last case both "/docker" (7 bytes) and "/" (1 byte) hold "/docker/job"; the shorter
  // root wins though it comes second in the table.
  ExpectChosenMounts({
      {"a group below the container's own", container, "/docker/1a2b/app", "/u, 12"},
      {"the container's own group", container, "/docker/1a2b", "/u, 12"},
      {"a sibling of the container's group", container, "/docker/1a2bc", "(none)"},
      {"a group outside it", container, "/other", "(none)"},
      {"a group outside the process's namespace", kUnifiedMount, "/../other", "(none)"},
      {"a group path that climbs inside", kUnifiedMount, "/a/../b", "(none)"},
      {"mounted twice, a bind of another subtree first",
       "50 32 0:26 /other /elsewhere rw - cgroup2 cgroup2 rw\n" + kUnifiedMount, "/docker/job",
       "/sys/fs/cgroup, 1"},
      {"mounted twice, both holding it: the one that shows more of the groups above",
       "51 32 0:26 /docker /bound rw - cgroup2 cgroup2 rw\n" + kUnifiedMount, "/docker/job",
       "/sys/fs/cgroup, 1"},
  });
}

// A later mount at the same place covers the mounts before it: a tree bound
// over the runtime's own cgroup2 mount (docker --privileged -v
// /sys/fs/cgroup:/sys/fs/cgroup) holds another tree's files, which are not
// the group's.
TEST(ControlGroupTextTest, LeavesOutMountsThatOthersCover) {
  const std::string own = "30 23 0:26 / /u rw - cgroup2 cgroup2 rw\n";
  // Its root is longer than that of the mount at /u, so it is chosen only once that one is
  // covered.
  const std::string other = "31 23 0:26 /job /o rw - cgroup2 cgroup2 rw\n";
  std::string stacked;
  // As many as kMaxGroupMounts, and this count must follow it. Covered mounts have to give up
  // their places for the ninth to be taken; were it dropped, the answer would be "/v, 4", not "/v,
  // 1".
  for (int i = 0; i < 8; ++i) {
    stacked += std::to_string(50 + i) + " 23 0:26 /job /v rw - cgroup2 cgroup2 rw\n";
  }
  stacked += "59 23 0:26 / /v rw - cgroup2 cgroup2 rw\n";
  // A mount covers whatever its type or root: the tmpfs and the root "/.." hold no group, yet drop
  // what was mounted at /u before them. Skipping such lines early would leave "/u, 1" chosen.
  ExpectChosenMounts({
      {"covered by the host's tree", own + "41 30 0:27 /.. /u rw - cgroup2 cgroup2 rw\n", "/job", "(none)"},
      {"covered by another file system", own + "42 30 0:28 / /u rw - tmpfs tmpfs rw\n", "/job", "(none)"},
      {"a mount elsewhere after it", own + "43 23 0:29 / /x rw - tmpfs tmpfs rw\n", "/job", "/u, 1"},
      {"covered, and mounted again after", own + "42 30 0:28 / /u rw - tmpfs tmpfs rw\n" + own, "/job",
       "/u, 1"},
      {"the second of two covered", other + own + "42 30 0:28 / /u rw - tmpfs tmpfs rw\n", "/job", "/o, 4"},
      {"nine mounts stacked at one place, more than the table holds: the last, in view", stacked, "/job",
       "/v, 1"},
  });
}

TEST(ControlGroupTextTest, UndoesTheMountTablesEscapes) {
  // A doubled backslash here is a single one in the table, so the parser meets \040 as four
  // characters. The root's length counts after the escapes are undone: "/a\040b" is 7 bytes as
  // written but 4 as a path, and it is cut from a group path that has no escapes.
  ExpectChosenMounts({
      {"a space, a tab, a line feed and a backslash in the mount point",
       "36 32 0:33 / /cgroup\\040memory\\011v1\\012\\134-2024 rw - cgroup2 cgroup2 rw\n", "/job",
       "/cgroup memory\tv1\n\\-2024, 1"},
      {"a space in the root", "36 32 0:33 /a\\040b /u rw - cgroup2 cgroup2 rw\n", "/a b/c", "/u, 4"},
      {"a backslash without three octal digits after it",
       "36 32 0:33 / /u\\12\\8x\\ rw - cgroup2 cgroup2 rw\n", "/job", "/u\\12\\8x\\, 1"},
  });
}

TEST(ControlGroupTextTest, ParsesMemoryStat) {
  // In v2, 3500000000 + 490000000 gives 3990000000, and the "file" line, which takes in shared
  // memory, is not used. In v1 the group's own lists (100 + 100) stay apart from the total_ ones.
  // Figures that are not numbers leave the limits at kUnknown, not 0, which would bind. In the
  // last case the sum would wrap round to 0, and must stay at kUnknown instead.
  const struct {
    const char* what;
    std::string text;
    GroupStat stat;
  } cases[] = {
      {"v2",
       "anon 300000000\nfile 4100000000\nshmem 110000000\nactive_anon 1\ninactive_file 3500000000\n"
       "active_file 490000000\n",
       {.file = 3990000000}},
      {"v1",
       "cache 3990000000\ninactive_file 100\nactive_file 100\nhierarchical_memory_limit 2147483648\n"
       "hierarchical_memsw_limit 9223372036854771712\ntotal_cache 3990000000\ntotal_inactive_file "
       "3500000000\n"
       "total_active_file 490000000\n",
       {200, 3990000000, 2147483648, 9223372036854771712u}},
      {"figures that are not numbers", "active_file x\ninactive_file\nhierarchical_memory_limit -1\n", {}},
      {"file lists past what bytes can count",
       "active_file 18446744073709551614\ninactive_file 2\n",
       {.file = kUnknown}},
  };
  for (const auto& c : cases) {
    // Fresh for each case, as the two file lists add up in one field and would go on adding to the
    // figures of the case before.
    GroupStat stat;
    ParseTextLines(c.text, stat, ParseMemoryStatLine);
    // GroupStat has no comparison of its own, so its fields are compared one at a time, which also
    // shows the one that is off.
    EXPECT_EQ(stat.file, c.stat.file) << c.what;
    EXPECT_EQ(stat.totalFile, c.stat.totalFile) << c.what;
    EXPECT_EQ(stat.hierarchicalLimit, c.stat.hierarchicalLimit) << c.what;
    EXPECT_EQ(stat.hierarchicalSwapLimit, c.stat.hierarchicalSwapLimit) << c.what;
  }
}

}  // namespace
