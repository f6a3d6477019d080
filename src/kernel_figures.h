#ifndef DICE_KERNEL_FIGURES_H
#define DICE_KERNEL_FIGURES_H

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The pieces of the kernel's text files about memory: fields of a line and
// the numbers in them and in files of one number.

// A number that is not known, or no bound.
inline constexpr uint64_t kUnknown = UINT64_MAX;

// a + b, or kUnknown where that does not fit.
uint64_t AddCapped(uint64_t a, uint64_t b);

// The bytes of kibibytes, or kUnknown where they do not fit (or are not
// known).
uint64_t KibibytesInBytes(uint64_t kibibytes);

// Takes the text up to the next separator (or to the end) off text.
std::string_view TakeField(std::string_view& text, char separator);

// Takes the next word off text: the text up to the next space or tab,
// after any spaces or tabs (the columns of a table).
std::string_view TakeWord(std::string_view& text);

// Whether the comma-separated list holds item.
bool ListHolds(std::string_view list, std::string_view item);

// The decimal number at the start of text, after any spaces or tabs;
// kUnknown when there is none or it does not fit.
uint64_t NumberAt(std::string_view text);

// The most bytes of a file of one number: a page.
inline constexpr size_t kMaxNumberFile = 4096;

// The number in the file name of the folder dir (AT_FDCWD and a path
// alike), read to its end; kUnknown when it cannot be read, is longer than
// kMaxNumberFile, or says "max" (no limit).
uint64_t NumberInFile(int dir, const char* name);

#endif  // DICE_KERNEL_FIGURES_H
