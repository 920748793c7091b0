#include <fcntl.h>
#include <sched.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "tools/path_names.h"
#include "tools/platform.h"

namespace bmp2bw {
namespace {

// Symbolic links followed at most, as the kernel's own limit.
constexpr int kMostLinks = 40;

FileFacts FactsOfStatus(int result, const struct stat& status) {
  FileFacts facts;
  if (result != 0) {
    facts.error = errno == ENOENT ? 0 : errno;
    return facts;
  }
  facts.kind = S_ISREG(status.st_mode)   ? FileKind::kRegular
               : S_ISDIR(status.st_mode) ? FileKind::kDirectory
                                         : FileKind::kOther;
  facts.identity = {static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
  return facts;
}

// The interrupts this process ends on; one that is ignored (as under nohup) stays ignored.
sigset_t WatchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction previous;
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    sigaddset(&set, signalNumber);
  }
  return set;
}

[[noreturn]] void EndAsSignalled(int signalNumber) {
  std::signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  // Raised in this thread, where it is now unblocked with its default action: the process ends
  // killed by it, as shells, xargs and make expect.
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

// The watcher's stack: the default (8 MiB) may not fit under an address-space limit where a
// conversion does, and the watcher only waits, cuts files back and writes a line.
constexpr std::size_t kWatcherStack = std::size_t{64} << 10;

sigset_t watchedSignals;
void (*stopOnSignal)() = nullptr;

void* TakeSignals(void*) {
  int signalNumber = 0;
  while (sigwait(&watchedSignals, &signalNumber) != 0) {
  }
  stopOnSignal();
  EndAsSignalled(signalNumber);
}

// A number in plain decimal digits and nothing else, or -1.
int DescriptorNumber(const std::string& digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::FILE* StreamOrClose(int descriptor, int& error) {
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    error = errno;
    close(descriptor);
  }
  return stream;
}

}  // namespace

FileFacts FactsOfPath(const std::string& path) {
  struct stat status;
  const int result = stat(path.c_str(), &status);
  return FactsOfStatus(result, status);
}

FileFacts FactsOfStream(std::FILE* stream) {
  struct stat status;
  const int result = fstat(fileno(stream), &status);
  return FactsOfStatus(result, status);
}

FileFacts FactsOfDescriptor(int descriptor) {
  struct stat status;
  const int result = fstat(descriptor, &status);
  return FactsOfStatus(result, status);
}

void KeepStandardDescriptorsTaken() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    // The lowest free descriptor is this one, the lower ones being open by now.
    if (fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
  }
}

bool DescriptorIsTerminal(int descriptor) { return isatty(descriptor) == 1; }

bool NamesTerminal(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool terminal = isatty(descriptor) == 1;
  close(descriptor);
  return terminal;
}

std::FILE* OpenForReading(const std::string& path, int& error) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) error = errno;
  return stream;
}

std::FILE* OpenForWriting(const std::string& path, int& error) {
  // No O_TRUNC and no O_CREAT: the name is a pipe or a device, never a file to make.
  const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  std::FILE* stream = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
  if (stream == nullptr) {
    error = errno;
    if (descriptor >= 0) close(descriptor);
  }
  return stream;
}

bool ResolveLinks(const std::string& path, std::string& target, int& error) {
  target = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status;
    if (lstat(target.c_str(), &status) != 0) {
      if (errno == ENOENT) return true;  // a new file, or the missing end of a dangling link
      error = errno;
      return false;
    }
    if (!S_ISLNK(status.st_mode)) return true;
    std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlink(target.c_str(), link.data(), link.size());
    if (length < 0) {
      error = errno;
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    target = IsAbsolute(link) ? link : JoinPath(DirectoryOf(target), link);
  }
  error = ELOOP;
  return false;
}

std::int64_t SizeOfStream(std::FILE* stream, int& error) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) {
    error = errno;
    return -1;
  }
  return static_cast<std::int64_t>(status.st_size);
}

std::unique_ptr<bwshade::AtomicPathSink> NewReplacement(const std::string& target) {
  return std::make_unique<bwshade::AtomicPathSink>(target.c_str());
}

int DescriptorOfName(const std::string& name) {
  if (name == "-" || name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string start(prefix);
    if (name.compare(0, start.size(), start) == 0)
      return DescriptorNumber(name.substr(start.size()));
  }
  return -1;
}

std::FILE* StreamOfDescriptor(int descriptor, int& error) {
  const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) {
    error = errno;
    return nullptr;
  }
  return StreamOrClose(copy, error);
}

std::FILE* CreateScratchFile(int& error) {
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) error = errno;
  return stream;
}

bool AppendsOnly(std::FILE* stream) {
  const int flags = fcntl(fileno(stream), F_GETFL);
  return flags >= 0 && (flags & O_APPEND) != 0;
}

std::int64_t PositionOfStream(std::FILE* stream, int& error) {
  const off_t position = lseek(fileno(stream), 0, SEEK_CUR);
  if (position < 0) error = errno;
  return static_cast<std::int64_t>(position);
}

bool ReserveSpace(std::FILE* stream, std::int64_t size, int& error) {
  const std::int64_t now = SizeOfStream(stream, error);
  if (now < 0) return false;
  if (now >= size) return true;
  // posix_fallocate gives its error as its result; where the file system has no such call, the
  // C library writes the zeros.
  error = posix_fallocate(fileno(stream), static_cast<off_t>(now), static_cast<off_t>(size - now));
  return error == 0;
}

bool CutBack(std::FILE* stream, std::int64_t size, int& error) {
  std::fflush(stream);  // what the stream still buffers must not land after the cut
  const int descriptor = fileno(stream);
  if (ftruncate(descriptor, static_cast<off_t>(size)) != 0 ||
      lseek(descriptor, static_cast<off_t>(size), SEEK_SET) < 0) {
    error = errno;
    return false;
  }
  return true;
}

std::vector<std::string> ArgumentWords(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void UseBinaryMode(std::FILE*) {}

std::string SystemReason(int error) {
  static std::mutex guard;  // strerror may share one buffer between threads
  const std::lock_guard<std::mutex> lock(guard);
  return std::strerror(error);
}

int UsableProcessors() {
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(CPU_COUNT(&allowed), 1);
#endif
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

void KeepBuffersForReuse() {
#ifdef __GLIBC__
  // Row buffers of the largest pictures stay below these; glibc would map each one afresh.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
}

bool WatchInterrupts(void (*stop)(), int& error) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  watchedSignals = WatchedSignals();
  stopOnSignal = stop;
  // Blocked here, so in every thread started after: only the watcher takes them.
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &watchedSignals, &previous);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // PTHREAD_STACK_MIN is a call to sysconf in newer C libraries, of type long.
  const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  pthread_attr_setstacksize(&attributes, std::max(kWatcherStack, least));
  pthread_t watcher;
  error = pthread_create(&watcher, &attributes, TakeSignals, nullptr);
  pthread_attr_destroy(&attributes);
  if (error == 0) return true;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return false;
}

}  // namespace bmp2bw
