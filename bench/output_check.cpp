// Checks the output of a normal run read from standard input, however long:
// six lines, the faces and the throws twice, a list of that many values from
// 1 to the faces, and their sum (wrapping past 64 bits, as the program's
// does). Prints "N values, sum S" and exits 0 when all holds; otherwise
// names the first fault and exits 1.
//
//   dice -s 20 -t 10000000000 | build/output_check

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

char buffer[1 << 20];
size_t filled = 0;
size_t next = 0;
bool atEnd = false;

// The next byte of standard input, or -1 at its end.
int NextByte() {
  if (next == filled) {
    if (atEnd) return -1;
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      atEnd = true;
      return -1;
    }
    filled = static_cast<size_t>(got);
    next = 0;
  }
  return static_cast<unsigned char>(buffer[next++]);
}

[[noreturn]] void Fail(const std::string& fault) {
  std::fprintf(stderr, "output_check: %s\n", fault.c_str());
  std::exit(1);
}

// Reads a line that holds one decimal integer and nothing else.
int64_t ReadNumberLine(const char* what) {
  std::string line;
  for (int c = NextByte(); c != '\n'; c = NextByte()) {
    if (c < 0) Fail(std::string("no line for ") + what);
    line += static_cast<char>(c);
  }
  char* end = nullptr;
  const long long value = std::strtoll(line.c_str(), &end, 10);
  if (line.empty() || *end != '\0') Fail(std::string("not a number for ") + what + ": " + line);
  return value;
}

}  // namespace

int main() {
  const int64_t faces = ReadNumberLine("the faces");
  const int64_t throws = ReadNumberLine("the throws");
  if (ReadNumberLine("the faces again") != faces) Fail("the faces differ");
  if (ReadNumberLine("the throws again") != throws) Fail("the throws differ");

  if (NextByte() != '[') Fail("the list line does not start with [");
  uint64_t count = 0;
  uint64_t sum = 0;
  uint64_t value = 0;
  bool inValue = false;
  for (;;) {
    const int c = NextByte();
    if (c >= '0' && c <= '9') {
      if (!inValue && c == '0') Fail("a value with a leading zero");
      if (value > static_cast<uint64_t>(faces) / 10) Fail("a value above the faces");
      value = value * 10 + static_cast<uint64_t>(c - '0');
      if (value > static_cast<uint64_t>(faces)) Fail("a value above the faces");
      inValue = true;
      continue;
    }
    if (inValue) {
      ++count;
      sum += value;
      value = 0;
      inValue = false;
    } else if (c == ' ' || (c == ']' && count != 0)) {
      Fail("an empty value in the list");
    }
    if (c == ']') break;
    if (c != ' ') Fail("a stray byte in the list");
  }
  if (NextByte() != '\n') Fail("the list line does not end after ]");
  if (count != static_cast<uint64_t>(throws < 0 ? 0 : throws)) {
    Fail("the list does not hold one value a throw");
  }
  if (ReadNumberLine("the sum") != static_cast<int64_t>(sum)) Fail("the last line is not the sum");
  if (NextByte() != -1) Fail("more than six lines");
  // The sum as the program writes it: signed, wrapped past 64 bits.
  std::printf("%llu values, sum %lld\n", static_cast<unsigned long long>(count),
              static_cast<long long>(static_cast<int64_t>(sum)));
  return 0;
}
