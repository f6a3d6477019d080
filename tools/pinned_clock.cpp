// The tests' clock: preloaded into a program, it stops the wall clock at the
// second in the environment variable PINNED_CLOCK_SECOND (since the epoch),
// so that a run replays the throws of that second. time, gettimeofday and
// clock_gettime's CLOCK_REALTIME give that second, and so does its coarse
// version, which the C library's time reads where it asks the kernel (a
// static program's, through qemu-user); every other clock, and all of them
// where the variable is unset, are the kernel's. It keeps no
// state, in the process or outside it, so nothing that an earlier run left
// can change a later one.
//
// It is built with the program's definitions, so that on 32-bit machines,
// where the program asks for 64-bit time, it defines the same 64-bit
// functions that the program calls.

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

// The pinned second; false where the variable is unset or not a number.
bool PinnedSecond(time_t& second) {
  const char* text = std::getenv("PINNED_CLOCK_SECOND");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || errno != 0) return false;
  second = static_cast<time_t>(value);
  return true;
}

// The kernel's clock, as the C library's clock_gettime would give it: the
// library's own is the one defined below. On 32-bit machines a time_t of
// 64 bits is what the kernel's clock_gettime64 fills.
int KernelClock(clockid_t clock, timespec* now) {
#ifdef SYS_clock_gettime64
  static_assert(sizeof(now->tv_sec) == 8, "64-bit time on a 32-bit machine");
  return static_cast<int>(syscall(SYS_clock_gettime64, clock, now));
#else
  return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
#endif
}

}  // namespace

// The C library declares these with its own, reserved names for the
// parameters.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

int clock_gettime(clockid_t clock, timespec* now) noexcept {
  time_t second = 0;
  if ((clock != CLOCK_REALTIME && clock != CLOCK_REALTIME_COARSE) || !PinnedSecond(second)) {
    return KernelClock(clock, now);
  }
  now->tv_sec = second;
  now->tv_nsec = 0;
  return 0;
}

time_t time(time_t* result) noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  if (result != nullptr) *result = now.tv_sec;
  return now.tv_sec;
}

int gettimeofday(timeval* now, void* zone) noexcept {
  timespec clock{};
  if (clock_gettime(CLOCK_REALTIME, &clock) != 0) return -1;
  now->tv_sec = clock.tv_sec;
  now->tv_usec = static_cast<decltype(now->tv_usec)>(clock.tv_nsec / 1000);
  if (zone != nullptr) *static_cast<struct timezone*>(zone) = {};  // as the C library fills it: UTC
  return 0;
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
