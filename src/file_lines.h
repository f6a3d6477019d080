#ifndef DICE_FILE_LINES_H
#define DICE_FILE_LINES_H

#include <fcntl.h>

#include <cstddef>
#include <string_view>

// Reads a file a line at a time, however long the file and its lines are:
// the kernel's tables (a busy host's mount table runs to hundreds of
// kilobytes) are read whole, never cut off at the size of a buffer. The
// buffer starts small and grows only for a line that does not fit.
struct FileLines {
  int fd = -1;
  char* buffer = nullptr;
  size_t capacity = 0;
  size_t start = 0;  // of the next line
  size_t end = 0;    // of the bytes read
};

// Opens the file at path, relative to the folder dir (AT_FDCWD for the
// current one, or an absolute path); false when it cannot be opened.
bool OpenFileLines(FileLines& lines, const char* path, int dir = AT_FDCWD);

// Sets line to the next line, without its line feed, valid until the next
// call; the last line needs no line feed. False at the end of the file,
// and where the rest cannot be read (a read error, no memory for a longer
// line).
bool NextLine(FileLines& lines, std::string_view& line);

// Closes the file and gives the buffer back.
void CloseFileLines(FileLines& lines);

#endif  // DICE_FILE_LINES_H
