#ifndef DICE_FILE_LINES_H
#define DICE_FILE_LINES_H

#include <fcntl.h>

#include <cstddef>
#include <string_view>

// Reads a file a line at a time, however long the file is: the kernel's
// tables are read whole, never cut off at the size of a buffer. The buffer
// starts small and grows only for a line that does not fit, up to
// kMaxLineLength.
struct FileLines {
  int fd = -1;
  char* buffer = nullptr;
  size_t capacity = 0;
  size_t start = 0;  // of the next line
  size_t end = 0;    // of the bytes read
  // Whether the reading stopped before the end of the file: a read error,
  // a line longer than kMaxLineLength, or no memory for a longer line.
  bool failed = false;
};

// The most bytes a line may take, its line feed among them. The kernel's
// longest lines are the mount table's: two paths, each of up to PATH_MAX
// bytes and four times that escaped, and the mount's options, which for an
// overlay of 500 layers name 500 such paths (some 8 MiB). A longer line is
// not the kernel's, and its file is taken as unreadable.
inline constexpr size_t kMaxLineLength = size_t{16} << 20;

// Opens the file at path, relative to the folder dir (AT_FDCWD for the
// current one, or an absolute path); false when it cannot be opened.
bool OpenFileLines(FileLines& lines, const char* path, int dir = AT_FDCWD);

// Sets line to the next line, without its line feed, valid until the next
// call; the last line needs no line feed. False at the end of the file,
// and where the rest cannot be read (failed set).
bool NextLine(FileLines& lines, std::string_view& line);

// Closes the file and gives the buffer back.
void CloseFileLines(FileLines& lines);

// The kernel's files are parsed a line at a time: parseLine adds what a
// line tells to the figures. These give it the lines of a file, or of a
// text (for the tests and the fuzzer), split alike.

// Gives parseLine each line of the file at path (relative to the folder
// dir); false where the file cannot be opened or read to its end, whatever
// lines it gave before.
template <typename Figures>
bool ParseFileLines(const char* path, int dir, Figures& figures,
                    void (*parseLine)(std::string_view line, Figures& figures)) {
  FileLines lines;
  if (!OpenFileLines(lines, path, dir)) return false;
  for (std::string_view line; NextLine(lines, line);) parseLine(line, figures);
  const bool read = !lines.failed;
  CloseFileLines(lines);
  return read;
}

// Gives parseLine each line of text, as NextLine would give them from a
// file that holds it.
template <typename Figures>
void ParseTextLines(std::string_view text, Figures& figures,
                    void (*parseLine)(std::string_view line, Figures& figures)) {
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    parseLine(text.substr(0, feed), figures);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  }
}

#endif  // DICE_FILE_LINES_H
