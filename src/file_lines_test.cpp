#include "file_lines.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

// The lines of the file at path, as read, and "(failed)" where the reading
// stopped before the end.
std::vector<std::string> LinesOf(const char* path) {
  std::vector<std::string> read;
  FileLines lines;
  if (!OpenFileLines(lines, path)) return {"(not opened)"};
  for (std::string_view line; NextLine(lines, line);) read.emplace_back(line);
  if (lines.failed) read.emplace_back("(failed)");
  CloseFileLines(lines);
  return read;
}

void AddLine(std::string_view line, std::vector<std::string>& lines) { lines.emplace_back(line); }

// The lines of text, as ParseTextLines gives them.
std::vector<std::string> TextLinesOf(std::string_view text) {
  std::vector<std::string> lines;
  ParseTextLines(text, lines, AddLine);
  return lines;
}

TEST(FileLinesTest, ReadsEveryLineWhateverItsLength) {
  const std::string longLine(10000, 'm');  // past the first buffer, twice over
  std::vector<std::string> manyLines;
  std::string manyLinesText;
  for (int i = 0; i < 3000; ++i) {  // 200 KiB, as a busy host's mount table
    manyLines.push_back(std::to_string(i).append(64, ' ').append("/sys/fs/cgroup"));
    manyLinesText += manyLines.back() + "\n";
  }
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"an empty file", "", {}},
      {"lines", "a b\nc\n", {"a b", "c"}},
      {"no line feed at the end", "a\nlast", {"a", "last"}},
      {"empty lines", "\n\nx\n", {"", "", "x"}},
      {"a line longer than the buffer", "short\n" + longLine + "\nafter", {"short", longLine, "after"}},
      {"a long last line without a line feed", longLine, {longLine}},
      {"a large file", manyLinesText, manyLines},
      {"a line that begins at the last byte of a read",
       std::string(4094, 'a') + "\nbc",
       {std::string(4094, 'a'), "bc"}},
  };
  const ScratchFolder scratch;  // of its own, as other runs of the tests may read and write at once
  ASSERT_FALSE(scratch.Path().empty());
  const std::string path = scratch.Path() + "/lines";
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_EQ(LinesOf(path.c_str()), c.lines) << c.what;
    EXPECT_EQ(TextLinesOf(c.text), c.lines) << c.what << ", as a text";
  }
}

TEST(FileLinesTest, GivesNothingOfWhatCannotBeRead) {
  EXPECT_EQ(LinesOf("/nonexistent/file"), std::vector<std::string>{"(not opened)"});
  EXPECT_EQ(LinesOf("/"), std::vector<std::string>{"(failed)"}) << "a folder opens, but its reading fails";
  std::vector<std::string> lines;
  EXPECT_FALSE(ParseFileLines("/nonexistent/file", AT_FDCWD, lines, AddLine));
  EXPECT_FALSE(ParseFileLines("/", AT_FDCWD, lines, AddLine));
}

// A line of kMaxLineLength bytes with its line feed is read; one a byte
// longer ends the reading, after the lines before it, and its file counts
// as unreadable.
TEST(FileLinesTest, ReadsNoLineLongerThanTheBound) {
  const std::string longest(kMaxLineLength - 1, 'x');
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"the longest line", "a\n" + longest + "\nb\n", {"a", longest, "b"}},
      {"a byte longer", "a\n" + longest + "y\nb\n", {"a", "(failed)"}},
      {"a byte longer, without a line feed", longest + "y", {"(failed)"}},
  };
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.Path().empty());
  const std::string path = scratch.Path() + "/lines";
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_EQ(LinesOf(path.c_str()), c.lines) << c.what;
    std::vector<std::string> lines;
    EXPECT_EQ(ParseFileLines(path.c_str(), AT_FDCWD, lines, AddLine), c.lines.back() != "(failed)") << c.what;
  }
}

// A line longer than the memory the process may have (an endless one, of
// /dev/zero) ends the reading when its buffer cannot grow, without a line,
// with the buffer it had still held (never a null one, through which the
// next read would write at an address that may be mapped); in a child
// process, under an address-space limit of 12 MiB more than it uses, which
// the buffer outgrows before the bound of a line.
TEST(FileLinesTest, StopsWhereALineOutgrowsMemory) {
#if defined(DICE_SANITIZED) || defined(DICE_EMULATED)
  GTEST_SKIP() << "an address-space limit binds the sanitizer's or the emulator's own reservations";
#endif
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    uint64_t kibibytes = 0;
    std::ifstream status("/proc/self/status");
    for (std::string name; status >> name;) {
      if (name == "VmSize:") status >> kibibytes;
    }
    const rlim_t limit = (kibibytes << 10) + (rlim_t{12} << 20);
    const rlimit addressSpace{limit, limit};
    if (kibibytes == 0 || setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(2);
    FileLines lines;
    if (!OpenFileLines(lines, "/dev/zero")) _exit(3);
    std::string_view line;
    const bool gotLine = NextLine(lines, line);
    const bool heldBuffer = lines.buffer != nullptr && lines.capacity > 0;
    const bool failed = lines.failed;
    CloseFileLines(lines);
    _exit(gotLine ? 4 : !heldBuffer ? 5 : !failed ? 6 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
