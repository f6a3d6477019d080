#include "output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "text_buffer.h"

namespace {

// The errno of the first failed write to standard output, or 0.
int outputError = 0;

// The writer has gone: die of SIGPIPE as an unprepared process would have.
// The signal is raised while blocked and only then unblocked, so that it
// arrives whether the kernel's own signal was discarded (ignored) or left
// pending (blocked).
[[noreturn]] void DieOfBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeOnly, nullptr);
  raise(SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
  _exit(128 + SIGPIPE);  // not reached: the unblocked signal ends the process
}

// Returns 0 when every byte went out, else the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking descriptor shared with another program: wait until
      // it takes more rather than drop the rest of the line.
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (errno == EPIPE) DieOfBrokenPipe();
    return errno;
  }
  return 0;
}

}  // namespace

void WriteOutput(std::string_view bytes) {
  const int error = WriteAll(STDOUT_FILENO, bytes);
  if (outputError == 0) outputError = error;
}

void WriteError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

int CheckedExitStatus(int runStatus) {
  if (outputError == 0) return runStatus;
  TextBuffer message{WriteError};
  AppendText(message, "dice: write error on standard output: ");
  AppendText(message, std::strerror(outputError));
  AppendCharacter(message, '\n');
  FlushText(message);
  return 1;
}
