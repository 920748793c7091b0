#include <fcntl.h>
#include <sched.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "tools/path_names.h"
#include "tools/pending_outputs.h"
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

// Gives the new file the old one's owner first: a change of owner may clear set-id mode bits.
void CopyModeAndOwner(int descriptor, const std::string& modeFrom) {
  struct stat status;
  if (stat(modeFrom.c_str(), &status) != 0) return;
  if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
    // Not permitted for other users' files: the new file keeps our owner and our group.
  }
  fchmod(descriptor, status.st_mode & 07777);
}

void EndOnSignal(int signalNumber) {
  RemovePendingOutputs();
  // SA_RESETHAND restored the default action, so the process ends as the signal asked.
  raise(signalNumber);
}

void CatchUnlessIgnored(int signalNumber) {
  struct sigaction previous;
  if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EndOnSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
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

std::FILE* CreateNewFile(const std::string& path, const std::string& modeFrom, int& error) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    error = errno;
    return nullptr;
  }
  if (!modeFrom.empty()) CopyModeAndOwner(descriptor, modeFrom);
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    error = errno;
    close(descriptor);
    unlink(path.c_str());
  }
  return stream;
}

bool FlushToStorage(std::FILE* stream, int& error) {
  if (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0) {
    error = errno;
    return false;
  }
  return true;
}

std::int64_t SizeOfStream(std::FILE* stream, int& error) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) {
    error = errno;
    return -1;
  }
  return static_cast<std::int64_t>(status.st_size);
}

bool MoveIntoPlace(const std::string& from, const std::string& target, int& error) {
  if (rename(from.c_str(), target.c_str()) != 0) {
    error = errno;
    return false;
  }
  // The new name is durable once its directory is; some file systems cannot sync a directory.
  const int directory = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return true;
}

void RemoveFileNow(const char* path) { unlink(path); }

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

void InstallInterruptHandlers() {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) CatchUnlessIgnored(signalNumber);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace bmp2bw
