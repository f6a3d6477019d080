// Runs the built program and checks its streams byte for byte and its exit
// status.

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kProgram = DICE_PROGRAM;

// How the build pins the program's clock at a second, with the tests' own
// clock library (tools/pinned_clock.cpp), which shares nothing between
// processes: "program LIBRARY", preloaded into the program (through the
// emulator, for a program of another machine, whose own loader loads the
// library built for it); "emulator LIBRARY", preloaded into the emulator
// that runs a static program, whose calls for the program's clock go
// through this machine's C library; or "none" and the reason why it
// cannot be pinned.
struct ClockPinning {
  std::string into;    // "program", "emulator" or "none"
  std::string detail;  // the library, or the reason
};
ClockPinning HowTheClockIsPinned() {
  std::istringstream how(DICE_PINNED_CLOCK);
  ClockPinning pinning;
  how >> pinning.into >> std::ws;
  std::getline(how, pinning.detail);
  return pinning;
}

// The command that runs the program here (qemu-user and its options, for a
// program built for another machine or linked statically), word by word;
// none for a program that runs directly.
std::vector<std::string> EmulatorWords() {
  std::vector<std::string> words;
  std::istringstream emulator(DICE_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  return words;
}

// Where the child's standard output goes.
// kRecords: a socket of records (SOCK_SEQPACKET), which keeps each write
// apart as a record of its own.
enum class Sink { kPipe, kNonBlockingPipe, kRecords, kReaderGone, kFull, kClosed, kFile, kNull };
// How SIGPIPE stands when the child starts.
enum class PipeSignal { kDefault, kIgnored, kBlocked };

struct Launch {
  std::vector<std::string> arguments;
  std::string programName = kProgram;  // argument 0 as typed
  Sink sink = Sink::kPipe;
  PipeSignal pipeSignal = PipeSignal::kDefault;
  bool errorReaderGone = false;
  bool errorToFile = false;
  bool noFileRoom = false;              // a file-size limit of 0 (ulimit -f 0)
  rlim_t addressSpace = RLIM_INFINITY;  // the address-space limit (ulimit -v)
  bool direct = false;                  // without the emulator, for a static program of this machine
  std::optional<int64_t> pinnedSecond;  // run with the clock stopped at this second since the epoch
  bool noArgumentVector = false;
  int readDelaySeconds = 0;  // how long the reader waits before it reads standard output
  int populateError = 0;     // where not 0, madvise(MADV_POPULATE_WRITE) fails with this error
};

struct Outcome {
  std::string out;
  std::string err;
  std::vector<std::string> records;  // standard output's writes, from a socket of records
  double cpuSeconds = 0;             // user and system time of the run
  int exitStatus = -1;               // -1 when ended by a signal
  int signal = 0;
};

// A new file, already unlinked.
int ScratchFile() {
  char path[] = "/tmp/dice-test-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) std::abort();
  unlink(path);
  return fd;
}

// A pipe whose read end is closed at once: writing to it fails with EPIPE.
int WriteEndWithoutReader() {
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  close(ends[0]);
  return ends[1];
}

// Makes every madvise(MADV_POPULATE_WRITE) of this process and of the
// programs it runs fail with error, by a seccomp filter on its calls, which
// are this machine's. False where the filter cannot be set.
bool FailPopulatingAdvice(int error) {
  // The low half of the advice, the call's third argument.
  constexpr uint32_t kAdvice =
      offsetof(seccomp_data, args[2]) + (std::endian::native == std::endian::big ? sizeof(uint32_t) : 0);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_madvise, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kAdvice),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, MADV_POPULATE_WRITE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof filter / sizeof filter[0], filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

Outcome RunDice(const Launch& launch) {
  int outPipe[2];
  int errPipe[2];
  if (launch.sink == Sink::kRecords ? socketpair(AF_UNIX, SOCK_SEQPACKET, 0, outPipe) != 0
                                    : pipe(outPipe) != 0) {
    std::abort();
  }
  if (pipe(errPipe) != 0) std::abort();

  const ClockPinning pinning = HowTheClockIsPinned();
  const std::string pinnedSecond = launch.pinnedSecond ? std::to_string(*launch.pinnedSecond) : "";
  std::vector<std::string> words;
  const std::vector<std::string> emulator = launch.direct ? std::vector<std::string>{} : EmulatorWords();
  const bool emulated = !emulator.empty();
  // Whether the clock library is preloaded into the process started (the
  // program, or the emulator), rather than by the emulator into the program.
  const bool preloaded = launch.pinnedSecond && (!emulated || pinning.into == "emulator");
  if (emulated) {
    // The emulator gives the program its argument 0, keeps a library
    // preloaded into the emulator, which is built for this machine, from
    // the program, and preloads into the program the one built for it. The
    // kernel hands a program started with no argument vector at all a
    // single empty argument 0, and so does the emulator here.
    words = emulator;
    words.insert(words.end(), {"-U", "LD_PRELOAD"});
    if (launch.pinnedSecond && pinning.into == "program") {
      words.insert(words.end(), {"-E", "LD_PRELOAD=" + pinning.detail});
    }
    words.insert(words.end(), {"-0", launch.noArgumentVector ? "" : launch.programName, kProgram});
  } else {
    words.push_back(launch.programName);
  }
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string path = emulated ? words.front() : kProgram;

  const pid_t child = fork();
  if (child == 0) {
    int outFd = outPipe[1];
    if (launch.sink == Sink::kReaderGone) outFd = WriteEndWithoutReader();
    if (launch.sink == Sink::kFull) outFd = open("/dev/full", O_WRONLY);
    if (launch.sink == Sink::kFile) outFd = ScratchFile();
    if (launch.sink == Sink::kNull) outFd = open("/dev/null", O_WRONLY);
    if (launch.sink == Sink::kNonBlockingPipe) {
      // The smallest pipe there is: a piece of the list line never fits.
      fcntl(outFd, F_SETPIPE_SZ, 4096);
      fcntl(outFd, F_SETFL, O_NONBLOCK);
    }
    dup2(outFd, STDOUT_FILENO);
    if (launch.sink == Sink::kClosed) close(STDOUT_FILENO);
    int errFd = errPipe[1];
    if (launch.errorReaderGone) errFd = WriteEndWithoutReader();
    if (launch.errorToFile) errFd = ScratchFile();
    dup2(errFd, STDERR_FILENO);
    if (launch.noFileRoom) {
      const rlimit none{0, 0};
      setrlimit(RLIMIT_FSIZE, &none);
    }
    if (launch.addressSpace != RLIM_INFINITY) {
      const rlimit addressSpace{launch.addressSpace, launch.addressSpace};
      setrlimit(RLIMIT_AS, &addressSpace);
    }
    if (launch.pipeSignal == PipeSignal::kIgnored) signal(SIGPIPE, SIG_IGN);
    if (launch.pipeSignal == PipeSignal::kBlocked) {
      sigset_t pipeOnly;
      sigemptyset(&pipeOnly);
      sigaddset(&pipeOnly, SIGPIPE);
      sigprocmask(SIG_BLOCK, &pipeOnly, nullptr);
    }
    if (launch.populateError != 0 && !FailPopulatingAdvice(launch.populateError)) _exit(126);
    setenv("TZ", "UTC", 1);
    // A library preloaded into the tests, such as a clock tool's that a
    // build under a shifted clock runs them with, would open files in the
    // program (taking a closed standard output's number) and answer for its
    // clock: the program runs without it, and a pinned clock is the test's.
    for (const char* name : {"LD_PRELOAD", "FAKETIME", "FAKETIME_SHARED", "PINNED_CLOCK_SECOND"}) {
      unsetenv(name);
    }
    if (launch.pinnedSecond) setenv("PINNED_CLOCK_SECOND", pinnedSecond.c_str(), 1);
    if (preloaded) setenv("LD_PRELOAD", pinning.detail.c_str(), 1);
    if (launch.noArgumentVector && !emulated) {
      char* noArguments[] = {nullptr};
      execve(kProgram.c_str(), noArguments, environ);
    } else {
      execvp(path.c_str(), argv.data());
    }
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (launch.readDelaySeconds > 0) sleep(static_cast<unsigned>(launch.readDelaySeconds));

  // Both streams are read together, so that a long output cannot stall the
  // child while it waits to write to the other one.
  Outcome outcome;
  pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* texts[2] = {&outcome.out, &outcome.err};
  int open = 2;
  while (open > 0) {
    poll(streams, 2, -1);
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      static char buffer[1 << 21];  // a whole record, a piece of the list line at the most
      const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
        if (i == 0 && launch.sink == Sink::kRecords) {
          outcome.records.emplace_back(buffer, static_cast<size_t>(got));
        }
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  outcome.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

Outcome RunDice(std::vector<std::string> arguments) {
  Launch launch;
  launch.arguments = std::move(arguments);
  return RunDice(launch);
}

std::string Usage(const std::string& programName) {
  const std::string options =
      "  -s int\n"
      "    \tSpecify die type (default 20)\n"
      "  -t int\n"
      "    \tSpecify dice throws (default 1)\n";
  return "Usage of " + programName + ":\n" + options;
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += " [" + argument + "]";
  return shown;
}

// Checks the six lines of a normal run and returns the thrown values.
std::vector<int64_t> CheckNormalRun(const Outcome& outcome, int64_t surfaces, int64_t throws,
                                    const std::string& context) {
  EXPECT_EQ(outcome.exitStatus, 0) << context;
  EXPECT_EQ(outcome.err, "") << context;
  std::istringstream lines(outcome.out);
  std::string line;
  const std::string counts[] = {std::to_string(surfaces), std::to_string(throws)};
  for (int i = 0; i < 4; ++i) {
    std::getline(lines, line);
    EXPECT_EQ(line, counts[i % 2]) << context << " line " << i + 1;
  }
  std::getline(lines, line);
  std::vector<int64_t> values;
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
    ADD_FAILURE() << context << ": no list line in \"" << outcome.out << '"';
    return values;
  }
  uint64_t total = 0;
  std::istringstream list(line.substr(1, line.size() - 2));
  for (int64_t value; list >> value;) {
    EXPECT_GE(value, 1) << context;
    EXPECT_LE(value, surfaces) << context;
    values.push_back(value);
    total += static_cast<uint64_t>(value);
  }
  EXPECT_EQ(static_cast<int64_t>(values.size()), std::max<int64_t>(throws, 0)) << context;
  EXPECT_EQ(line.find("  "), std::string::npos) << context;
  std::getline(lines, line);
  EXPECT_EQ(line, std::to_string(static_cast<int64_t>(total))) << context;
  EXPECT_TRUE(outcome.out.ends_with('\n')) << context;
  EXPECT_FALSE(std::getline(lines, line)) << context << ": more than six lines";
  return values;
}

TEST(DiceTest, NormalRunsWriteSixLines) {
  const struct {
    std::vector<std::string> arguments;
    int64_t surfaces;
    int64_t throws;
  } cases[] = {
      {{}, 20, 1},
      {{"-s", "6", "-t", "3"}, 6, 3},
      {{"-t", "0"}, 20, 0},
      {{"-t", "-5"}, 20, -5},
      {{"-s", "0", "-t", "0"}, 0, 0},
      {{"-s", "-3", "-t", "-1"}, -3, -1},
      {{"-s=6", "-t=3", "extra", "-t", "9"}, 6, 3},
      {{"--", "-s", "6"}, 20, 1},
      {{"--s", "6", "-t", "4"}, 6, 4},
      {{"-s", "6", "-s", "8"}, 8, 1},
      {{"-s", "6", "extra", "-h"}, 6, 1},
      {{"-s", "010", "-t", "0x10"}, 8, 16},
      {{"-s", "2", "-t", "4"}, 2, 4},
      {{"-s", "9223372036854775807", "-t", "1000"}, INT64_MAX, 1000},
  };
  for (const auto& c : cases) CheckNormalRun(RunDice(c.arguments), c.surfaces, c.throws, Shown(c.arguments));
}

TEST(DiceTest, OneFacedDieAlwaysShowsOne) {
  const std::vector<int64_t> values = CheckNormalRun(RunDice({"-s", "1", "-t", "1000"}), 1, 1000, "d1");
  EXPECT_EQ(values, std::vector<int64_t>(1000, 1));
}

// A list of a million values goes out in several pieces; it must arrive as
// one line, whole and in order.
TEST(DiceTest, LongListLineArrivesWhole) {
  const std::vector<int64_t> values =
      CheckNormalRun(RunDice({"-s", "1000000", "-t", "1000000"}), 1000000, 1000000, "long list");
  EXPECT_EQ(values.size(), 1000000u);
}

// A pipe that another program set non-blocking, and a small one, fills up
// far faster than the reader empties it: writes fail with EAGAIN, and the
// program must wait for room rather than drop output.
TEST(DiceTest, NonBlockingOutputLosesNothing) {
  Launch launch;
  launch.sink = Sink::kNonBlockingPipe;
  launch.arguments = {"-s", "1000000", "-t", "1000000"};
  CheckNormalRun(RunDice(launch), 1000000, 1000000, "non-blocking pipe");
}

// While such a pipe stays full, the program sleeps until it takes more: a
// reader that waits two seconds costs the run no more time than a quick
// one, where a writer that tried again at once would spin for the two
// seconds.
TEST(DiceTest, AFullNonBlockingPipeIsWaitedOnAsleep) {
  Launch launch;
  launch.sink = Sink::kNonBlockingPipe;
  launch.readDelaySeconds = 2;
  launch.arguments = {"-s", "1000000", "-t", "100000"};
  const Outcome outcome = RunDice(launch);
  CheckNormalRun(outcome, 1000000, 100000, "a reader that waits");
  EXPECT_LT(outcome.cpuSeconds, 1.0);
}

// Each line is handed over whole, in one write: on a socket that keeps
// writes apart, every line arrives as a record of its own.
TEST(DiceTest, EachLineIsOneWrite) {
  Launch launch;
  launch.sink = Sink::kRecords;
  launch.arguments = {"-s", "6", "-t", "3"};
  const Outcome outcome = RunDice(launch);
  CheckNormalRun(outcome, 6, 3, "records");
  ASSERT_EQ(outcome.records.size(), 6u) << outcome.out;
  for (const std::string& record : outcome.records) {
    EXPECT_EQ(record.find('\n'), record.size() - 1) << "[" << record << "]";
  }
}

TEST(DiceTest, HelpRequestsWriteTheUsageOnly) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"-help"}, {"--help"}, {"-help=yes"}, {"-s", "3", "--h"}}) {
    const Outcome outcome = RunDice(arguments);
    EXPECT_EQ(outcome.exitStatus, 0) << Shown(arguments);
    EXPECT_EQ(outcome.out, "") << Shown(arguments);
    EXPECT_EQ(outcome.err, Usage(kProgram)) << Shown(arguments);
  }
}

TEST(DiceTest, OptionErrorsWriteTheMessageAndTheUsage) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"-x"}, "flag provided but not defined: -x"},
      {{"-s6"}, "flag provided but not defined: -s6"},
      {{"---s", "6"}, "bad flag syntax: ---s"},
      {{"-=6"}, "bad flag syntax: -=6"},
      {{"-t"}, "flag needs an argument: -t"},
      {{"-s", ""}, "invalid value \"\" for flag -s: parse error"},
      {{"-s", "+-5"}, "invalid value \"+-5\" for flag -s: parse error"},
      {{"-s", "9223372036854775808"},
       "invalid value \"9223372036854775808\" for flag -s: value out of range"},
      {{"-s", "99999999999999999999x"},
       "invalid value \"99999999999999999999x\" for flag -s: value out of range"},
      {{"-t", "\"\\\x7f\xff\t\xc2\xa0"},
       "invalid value \"\\\"\\\\\\u007f\\xff\\t\\u00a0\" for flag -t: parse error"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunDice(c.arguments);
    EXPECT_EQ(outcome.exitStatus, 2) << c.message;
    EXPECT_EQ(outcome.out, "") << c.message;
    EXPECT_EQ(outcome.err, c.message + "\n" + Usage(kProgram)) << c.message;
  }
}

TEST(DiceTest, UsageNamesTheProgramAsTyped) {
  Launch launch;
  launch.programName = "odd name/\xff";
  launch.arguments = {"-h"};
  EXPECT_EQ(RunDice(launch).err, Usage("odd name/\xff"));
}

TEST(DiceTest, EmptyArgumentVectorStillRuns) {
  Launch launch;
  launch.noArgumentVector = true;
  CheckNormalRun(RunDice(launch), 20, 1, "no argument vector");
}

TEST(DiceTest, RefusesADieWithoutFaces) {
  const struct {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-s", "0", "-t", "1"}, "0\n1\n0\n1\n", "dice: cannot throw a die with 0 faces\n"},
      {{"-s", "-7", "-t", "3"}, "-7\n3\n-7\n3\n", "dice: cannot throw a die with -7 faces\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunDice(c.arguments);
    EXPECT_EQ(outcome.exitStatus, 1) << c.err;
    EXPECT_EQ(outcome.out, c.out) << c.err;
    EXPECT_EQ(outcome.err, c.err) << c.err;
  }
}

// The room for the whole list is asked for before the first throw, so a list
// that cannot fit is refused at once instead of exhausting the machine.
TEST(DiceTest, RefusesAListTooLargeForMemory) {
  // 5.7 EB, 625 PB, and 2^64 + 256 bytes, whose size does not fit in 64
  // bits: more than any machine's address space.
  const struct {
    std::string surfaces;
    std::string throws;
  } cases[] = {
      {"20", "9223372036854775807"},
      {"20", "1000000000000000000"},
      {"4294967296", "4611686018427387968"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunDice({"-s", c.surfaces, "-t", c.throws});
    EXPECT_EQ(outcome.exitStatus, 1) << c.throws;
    const std::string counts = c.surfaces + "\n" + c.throws + "\n";
    EXPECT_EQ(outcome.out, counts + counts) << c.throws;
    EXPECT_EQ(outcome.err, "dice: not enough memory to hold " + c.throws + " throws\n") << c.throws;
  }
}

// Under an address-space limit (ulimit -v), the room for a list beyond it is
// refused by the kernel before the first throw, while a list within it is
// thrown as usual. An emulator would meet the limit itself, not the program,
// so the program runs directly, where it can.
TEST(DiceTest, RefusesAListBeyondTheAddressSpaceLimit) {
#ifdef DICE_SANITIZED
  GTEST_SKIP() << "a sanitized program reserves more address space than any such limit";
#endif
#ifndef DICE_RUNS_HERE
  if (!EmulatorWords().empty()) GTEST_SKIP() << "the limit would bind the emulator, not the program";
#endif
  Launch launch;
  launch.direct = true;
  launch.addressSpace = rlim_t{64} << 20;
  launch.arguments = {"-t", "160000000"};  // 100 MB
  const Outcome refused = RunDice(launch);
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.out, "20\n160000000\n20\n160000000\n");
  EXPECT_EQ(refused.err, "dice: not enough memory to hold 160000000 throws\n");

  launch.arguments = {"-t", "1000000"};  // 625 kB
  CheckNormalRun(RunDice(launch), 20, 1000000, "within the limit");
}

// A list above the window of huge pages (128 MiB) is faulted in before the
// first throw: where the kernel has not the memory for it (ENOMEM), the run
// is refused as for any list too large for memory; where it does not know
// the advice (EINVAL, before Linux 5.14), the throws fault the list in and
// the run ends as usual. A list within the window is not faulted in so. The
// advice fails by a seccomp filter on the program's calls, which under an
// emulator would be the emulator's.
TEST(DiceTest, FaultsInALargeListBeforeTheThrows) {
#ifndef DICE_RUNS_HERE
  if (!EmulatorWords().empty()) GTEST_SKIP() << "the filter would see the emulator's calls";
#endif
  const struct {
    std::string throws;
    int error;
    bool refused;
  } cases[] = {
      {"17000000", ENOMEM, true},   // 136 MB: above the window
      {"17000000", EINVAL, false},  // the run ends as usual
      {"16000000", ENOMEM, false},  // 128 MB: within the window
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.direct = true;
    launch.populateError = c.error;
    launch.sink = c.refused ? Sink::kPipe : Sink::kNull;  // the long lines go nowhere
    launch.arguments = {"-s", "9223372036854775807", "-t", c.throws};
    const Outcome outcome = RunDice(launch);
    const std::string counts = "9223372036854775807\n" + c.throws + "\n";
    ASSERT_EQ(outcome.exitStatus, c.refused ? 1 : 0) << c.throws << ", " << c.error;
    EXPECT_EQ(outcome.out, c.refused ? counts + counts : "") << c.throws << ", " << c.error;
    EXPECT_EQ(outcome.err, c.refused ? "dice: not enough memory to hold " + c.throws + " throws\n" : "")
        << c.throws << ", " << c.error;
  }
}

TEST(DiceTest, ReaderGoneEndsTheRunBySigpipe) {
  for (const PipeSignal pipeSignal : {PipeSignal::kDefault, PipeSignal::kIgnored, PipeSignal::kBlocked}) {
    Launch launch;
    launch.pipeSignal = pipeSignal;
    launch.sink = Sink::kReaderGone;
    const Outcome outcome = RunDice(launch);
    EXPECT_EQ(outcome.signal, SIGPIPE) << static_cast<int>(pipeSignal);
    EXPECT_EQ(outcome.err, "") << static_cast<int>(pipeSignal);

    launch.sink = Sink::kPipe;
    launch.errorReaderGone = true;
    launch.arguments = {"-h"};
    EXPECT_EQ(RunDice(launch).signal, SIGPIPE) << "standard error, " << static_cast<int>(pipeSignal);
  }
}

TEST(DiceTest, FailedWritesAreReportedInTheExitStatus) {
  const struct {
    Sink sink;
    std::string err;
  } cases[] = {
      {Sink::kFull, "dice: write error on standard output: No space left on device\n"},
      {Sink::kClosed, "dice: write error on standard output: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.sink = c.sink;
    launch.arguments = {"-t", "100000"};
    const Outcome outcome = RunDice(launch);
    EXPECT_EQ(outcome.exitStatus, 1) << c.err;
    EXPECT_EQ(outcome.err, c.err);
  }
}

// A write past the file-size limit fails like any other, instead of ending
// the run by SIGXFSZ: on standard output it is reported in the status, on
// standard error it cannot be, and the status is what it would have been.
TEST(DiceTest, WritesPastTheFileSizeLimitFailWithoutKillingTheRun) {
  Launch output;
  output.sink = Sink::kFile;
  output.noFileRoom = true;
  const Outcome outputOutcome = RunDice(output);
  EXPECT_EQ(outputOutcome.signal, 0);
  EXPECT_EQ(outputOutcome.exitStatus, 1);
  EXPECT_EQ(outputOutcome.err, "dice: write error on standard output: File too large\n");

  const struct {
    std::vector<std::string> arguments;
    int exitStatus;
  } cases[] = {{{"-h"}, 0}, {{"-x"}, 2}, {{"-s", "0"}, 1}};
  for (const auto& c : cases) {
    Launch error;
    error.arguments = c.arguments;
    error.errorToFile = true;
    error.noFileRoom = true;
    const Outcome errorOutcome = RunDice(error);
    EXPECT_EQ(errorOutcome.signal, 0) << Shown(c.arguments);
    EXPECT_EQ(errorOutcome.exitStatus, c.exitStatus) << Shown(c.arguments);
  }
}

// The wall clock in whole seconds, as the program reads it: the C library's
// time() reads the kernel's coarse clock, whose second turns up to a tick
// after the precise one's. Asked of the kernel itself, past any clock tool
// preloaded into the tests (which the program runs without); 32-bit
// machines have a call of their own for 64-bit seconds.
time_t ClockSeconds() {
  timespec now{};
#ifdef SYS_clock_gettime64
  syscall(SYS_clock_gettime64, CLOCK_REALTIME_COARSE, &now);
#else
  syscall(SYS_clock_gettime, CLOCK_REALTIME_COARSE, &now);
#endif
  return now.tv_sec;
}

// The seed is the wall clock in whole seconds: runs in the same second with
// the same options give the same six lines, runs in another second others.
TEST(DiceTest, SameSecondGivesTheSameThrows) {
  const std::vector<std::string> arguments = {"-s", "1000000", "-t", "20"};
  bool compared = false;
  for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
    const time_t before = ClockSeconds();
    const Outcome first = RunDice(arguments);
    const Outcome second = RunDice(arguments);
    if (ClockSeconds() != before) continue;  // a second boundary fell between the runs
    CheckNormalRun(first, 1000000, 20, "first run");
    EXPECT_EQ(second.out, first.out);
    compared = true;
  }
  ASSERT_TRUE(compared);

  const Outcome earlier = RunDice(arguments);
  const time_t earlierSecond = ClockSeconds();
  while (ClockSeconds() == earlierSecond) usleep(10000);
  EXPECT_NE(RunDice(arguments).out, earlier.out);
}

// Why the program's clock cannot be pinned here; empty where it can.
std::string WhyTheClockCannotBePinned() {
#ifdef DICE_SANITIZED
  return "clock tools cannot be preloaded into a sanitized program";
#else
  const ClockPinning pinning = HowTheClockIsPinned();
  return pinning.into == "none" ? pinning.detail : "";
#endif
}

// The throws of a past second replay exactly under a clock tool, as the
// README tells users; the sequence for a seed must not change between
// versions, or old replays would no longer match.
TEST(DiceTest, ReplaysThePastSecondThatTheClockShows) {
  if (const std::string reason = WhyTheClockCannotBePinned(); !reason.empty()) GTEST_SKIP() << reason;
  const struct {
    std::vector<std::string> arguments;
    const char* out;
  } cases[] = {
      {{"-s", "1000000", "-t", "5"},
       "1000000\n5\n1000000\n5\n[318854 24971 272373 133541 511237]\n1260976\n"},
      // 3 * 2^61 faces: a quarter of the draws are rejected, to keep every
      // face equally likely, and the throws follow from which.
      {{"-s", "6917529027641081856", "-t", "8"},
       "6917529027641081856\n8\n6917529027641081856\n8\n"
       "[172736938471055363 1884144238964231718 923768294081931313 3536495461234652780 "
       "3841142203045307543 6286194940160163167 1242676799674042385 1034666634979426087]\n"
       "475081436901258740\n"},
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.arguments = c.arguments;
    launch.pinnedSecond = 1797847200;  // 2026-12-21 10:00:00 UTC
    for (int run = 0; run < 2; ++run) {
      const Outcome outcome = RunDice(launch);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.out, c.out) << Shown(c.arguments);
    }
  }
}

// Past 2038-01-19 a 32-bit time_t overflows, and a program built with one
// would seed every run alike; each second must still give its own throws,
// the same on every machine.
TEST(DiceTest, SecondsPast2038StillGiveTheirOwnThrows) {
  if (const std::string reason = WhyTheClockCannotBePinned(); !reason.empty()) GTEST_SKIP() << reason;
  const struct {
    int64_t second;
    const char* lastLines;
  } cases[] = {
      {2222164800, "[10780 485856 16559 156167 823152]\n1492514\n"},    // 2040-06-01 12:00:00 UTC
      {2222164801, "[329531 288597 471673 631645 603725]\n2325171\n"},  // a second later
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.arguments = {"-s", "1000000", "-t", "5"};
    launch.pinnedSecond = c.second;
    EXPECT_EQ(RunDice(launch).out, std::string("1000000\n5\n1000000\n5\n") + c.lastLines) << c.second;
  }
}

}  // namespace
