// Runs bmp2bw as a user would, with what the tests need around it: standard streams from and to
// files or a pseudo-terminal, resource limits, and a handle to signal it while it runs.
#ifndef BWSHADE_TESTS_BMP2BW_RUNNER_H
#define BWSHADE_TESTS_BMP2BW_RUNNER_H

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"

namespace bwshade::test {

struct Bmp2bwRun {
  std::vector<std::string> arguments;
  std::string standardInput;     // a file or FIFO to read; empty: /dev/null
  std::string standardOutput;    // a file or FIFO to write; empty: captured
  bool appendOutput = false;     // standardOutput is opened to append, as by >>
  bool pipedOutput = false;      // standard output is a pipe, read into the result's out
  bool terminalInput = false;    // standard input is a pseudo-terminal
  bool terminalOutput = false;   // standard output is a pseudo-terminal
  bool terminalErrors = false;   // standard error is a pseudo-terminal (captured)
  bool closedOutput = false;     // standard output is closed, as by >&-
  bool readWriteOutput = false;  // standardOutput is opened to read and write, as by 1<>
  rlim_t addressSpace = 0;       // RLIMIT_AS when not 0
  rlim_t fileSize = 0;           // RLIMIT_FSIZE when not 0
  uid_t user = 0;                // when not 0, the user (and group) it runs as
  int processors = 0;            // when not 0, it may run on the first this many processors only
};

struct Bmp2bwResult {
  int exitCode = -1;  // -1 when it ended by a signal
  int signal = 0;
  long peakKiB = 0;  // the most memory it held at once (resident set)
  std::string out;
  std::string err;
};

class Bmp2bwProcess {
 public:
  explicit Bmp2bwProcess(const Bmp2bwRun& run) {
    const std::string outPath =
        run.standardOutput.empty() ? streams.File("out") : run.standardOutput;
    const std::string errPath = streams.File("err");
    capturedOut = run.standardOutput.empty() && !run.terminalOutput ? outPath : "";
    terminalErrors = run.terminalErrors;
    if (run.terminalInput || run.terminalOutput || run.terminalErrors) OpenTerminal();
    std::vector<std::string> words = {run.user != 0 ? ReachableCopy() : BWSHADE_BMP2BW_PATH};
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string in = run.standardInput.empty() ? "/dev/null" : run.standardInput;
    int pipeEnds[2] = {-1, -1};
    if (run.pipedOutput && pipe(pipeEnds) != 0) pipeEnds[0] = pipeEnds[1] = -1;
    child = fork();
    if (child == 0) {
      // Only calls that are safe after fork until exec. Signals start at their defaults, as in
      // a user's shell: a background job of a script would otherwise ignore SIGINT.
      for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        signal(signalNumber, SIG_DFL);
      }
      Redirect(0, run.terminalInput ? terminalName.c_str() : in.c_str(),
               run.terminalInput ? O_RDWR : O_RDONLY);
      if (run.pipedOutput) {
        if (pipeEnds[1] < 0) _exit(122);
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
      } else if (run.terminalOutput) {
        Redirect(1, terminalName.c_str(), O_RDWR);
      } else if (run.closedOutput) {
        close(1);
      } else if (run.readWriteOutput) {
        Redirect(1, outPath.c_str(), O_RDWR | O_CREAT);
      } else {
        Redirect(1, outPath.c_str(), O_WRONLY | O_CREAT | (run.appendOutput ? O_APPEND : O_TRUNC));
      }
      Redirect(2, run.terminalErrors ? terminalName.c_str() : errPath.c_str(),
               run.terminalErrors ? O_RDWR : O_WRONLY | O_CREAT | O_TRUNC);
      if (run.terminalErrors) MakeRaw(2);
      // SIGQUIT would leave a core file.
      const rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      Limit(RLIMIT_AS, run.addressSpace);
      Limit(RLIMIT_FSIZE, run.fileSize);
      if (run.user != 0 && (setgid(run.user) != 0 || setuid(run.user) != 0)) _exit(124);
      if (run.processors != 0) KeepToProcessors(run.processors);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (run.pipedOutput) ReadPipe(pipeEnds);
  }
  ~Bmp2bwProcess() {
    if (child > 0 && !waited) {
      kill(child, SIGKILL);
      Wait();
    }
    if (pipeReader.joinable()) pipeReader.join();
    if (terminal >= 0) close(terminal);
  }
  Bmp2bwProcess(const Bmp2bwProcess&) = delete;
  Bmp2bwProcess& operator=(const Bmp2bwProcess&) = delete;

  pid_t Pid() const { return child; }

  Bmp2bwResult Wait() {
    Bmp2bwResult result;
    int status = 0;
    rusage usage{};
    // A run that hangs is ended, so that it fails its test instead of stalling the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      DrainTerminal(50);
      const pid_t ended = wait4(child, &status, WNOHANG, &usage);
      if (ended == child || ended < 0) break;
      if (std::chrono::steady_clock::now() > deadline) kill(child, SIGKILL);
    }
    waited = true;
    if (pipeReader.joinable()) pipeReader.join();
    DrainTerminal(0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.peakKiB = usage.ru_maxrss;
    if (!capturedOut.empty()) result.out = AsText(ReadFileBytes(capturedOut));
    result.err = terminalErrors ? terminalText : AsText(ReadFileBytes(streams.File("err")));
    if (!terminalErrors) result.out += terminalText;
    result.out += pipeText;
    return result;
  }

 private:
  static std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

  static void Redirect(int descriptor, const char* path, int flags) {
    const int opened = open(path, flags, 0600);
    if (opened < 0) _exit(126);
    dup2(opened, descriptor);
    close(opened);
  }

  static void MakeRaw(int descriptor) {
    termios settings;
    if (tcgetattr(descriptor, &settings) == 0) {
      cfmakeraw(&settings);
      tcsetattr(descriptor, TCSANOW, &settings);
    }
  }

  static void Limit(int resource, rlim_t value) {
    if (value == 0) return;
    const rlimit limit = {value, value};
    if (setrlimit(resource, &limit) != 0) _exit(125);
  }

  static void KeepToProcessors(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    for (int i = 0; i < count; ++i) CPU_SET(i, &allowed);
    if (sched_setaffinity(0, sizeof allowed, &allowed) != 0) _exit(123);
  }

  // Reads the pipe until its writer ends, beside the run, so that the writer never waits.
  void ReadPipe(const int ends[2]) {
    if (ends[0] < 0) return;
    close(ends[1]);
    const int reading = ends[0];
    pipeReader = std::thread([this, reading] {
      char buffer[1 << 16];
      ssize_t got = 0;
      while ((got = read(reading, buffer, sizeof buffer)) > 0) {
        pipeText.append(buffer, static_cast<std::size_t>(got));
      }
      close(reading);
    });
  }

  void OpenTerminal() {
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) return;
    terminalName = ptsname(terminal);
  }

  // Another user may not reach the build folder (a clone in a folder of mode 0700): that user
  // runs a copy in the scratch folder, which every user may enter.
  std::string ReachableCopy() const {
    namespace fs = std::filesystem;
    const std::string copy = streams.File("bmp2bw");
    fs::copy_file(BWSHADE_BMP2BW_PATH, copy, fs::copy_options::overwrite_existing);
    fs::permissions(streams.Path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy;
  }

  void DrainTerminal(int waitMilliseconds) {
    if (terminal < 0) return;
    pollfd ready = {terminal, POLLIN, 0};
    if (poll(&ready, 1, waitMilliseconds) <= 0) return;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(terminal, buffer, sizeof buffer)) > 0) {
      terminalText.append(buffer, static_cast<std::size_t>(got));
    }
  }

  ScratchDirectory streams;
  std::string capturedOut;
  int terminal = -1;
  std::string terminalName;
  std::string terminalText;
  bool terminalErrors = false;
  pid_t child = -1;
  bool waited = false;
  std::thread pipeReader;
  std::string pipeText;
};

inline Bmp2bwResult RunBmp2bw(const Bmp2bwRun& run) {
  Bmp2bwProcess process(run);
  return process.Wait();
}

inline Bmp2bwResult RunBmp2bw(std::vector<std::string> arguments) {
  Bmp2bwRun run;
  run.arguments = std::move(arguments);
  return RunBmp2bw(run);
}

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_BMP2BW_RUNNER_H
