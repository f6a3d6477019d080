#include "file_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The lines of the file at path, as read.
std::vector<std::string> LinesOf(const char* path) {
  std::vector<std::string> read;
  FileLines lines;
  if (!OpenFileLines(lines, path)) return {"(not opened)"};
  for (std::string_view line; NextLine(lines, line);) read.emplace_back(line);
  CloseFileLines(lines);
  return read;
}

TEST(FileLinesTest, ReadsEveryLineWhateverItsLength) {
  const std::string longLine(10000, 'm');  // past the first buffer, twice over
  std::vector<std::string> manyLines;
  std::string manyLinesText;
  for (int i = 0; i < 3000; ++i) {  // 200 KiB, as a busy host's mount table
    manyLines.push_back(std::to_string(i) + std::string(64, ' ') + "/sys/fs/cgroup");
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
  };
  const std::string path = testing::TempDir() + "dice-file-lines";
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_EQ(LinesOf(path.c_str()), c.lines) << c.what;
  }
  std::remove(path.c_str());
}

TEST(FileLinesTest, GivesNothingOfWhatCannotBeRead) {
  EXPECT_EQ(LinesOf("/nonexistent/file"), std::vector<std::string>{"(not opened)"});
  EXPECT_EQ(LinesOf("/"), std::vector<std::string>{}) << "a folder opens, but its reading fails";
}

}  // namespace
