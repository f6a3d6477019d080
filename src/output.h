#ifndef DICE_OUTPUT_H
#define DICE_OUTPUT_H

#include <string_view>

// Unbuffered writes to standard output and standard error. Every call hands
// its bytes to write(2) at once, looping over partial writes and
// interruptions. A reader that has gone ends the process by SIGPIPE, even
// when the signal was ignored or blocked at start; any other failure on
// standard output is remembered and the run goes on.
void WriteOutput(std::string_view bytes);
void WriteError(std::string_view bytes);

// Lets a write past the file-size limit (ulimit -f) fail with EFBIG, to be
// handled as any other failed write, instead of ending the process by
// SIGXFSZ without a word.
void IgnoreFileSizeSignal();

// The status to exit with: 1 after a failed write to standard output, which
// is then named on standard error; runStatus otherwise.
int CheckedExitStatus(int runStatus);

#endif  // DICE_OUTPUT_H
