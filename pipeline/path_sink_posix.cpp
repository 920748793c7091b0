// The atomic path sink on POSIX systems: on Linux an unnamed O_TMPFILE file, named through /proc
// with linkat only at Commit, so that not even a kill leaves it behind; elsewhere (or where the
// file system refuses it) a new file with a fresh name beside the target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <random>
#include <string>

#include "bwshade/atomic_path_sink.h"

namespace bwshade {
namespace {

// Links further than this are a loop.
constexpr int kMostLinks = 40;
// Names already taken are skipped; more than this many in a row means something else is wrong.
constexpr int kNameAttempts = 100;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path's target after its symbolic links; a missing end (a new file, a dangling link's
// target) is the target itself.
bool ResolveLinks(const std::string& path, std::string& target, int& error) {
  target = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status;
    if (lstat(target.c_str(), &status) != 0) {
      if (errno == ENOENT) return true;
      error = errno;
      return false;
    }
    if (!S_ISLNK(status.st_mode)) return true;
    std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlink(target.c_str(), &link[0], link.size());
    if (length < 0) {
      error = errno;
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    target = !link.empty() && link[0] == '/' ? link : DirectoryOf(target) + "/" + link;
  }
  error = ELOOP;
  return false;
}

// A short name no other writer is likely to choose: this process's random tag and a count of
// its own.
std::string FreshName() {
  static const unsigned long long tag = std::random_device()();
  static std::atomic<unsigned long long> count{0};
  return ".bwshade-" + std::to_string(tag) + "-" + std::to_string(count++) + ".tmp";
}

std::string DescriptorPath(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// The replaced file's mode, and its owner where that is permitted (another user's file keeps
// ours); the owner first, since a change of owner may clear set-id mode bits.
void CopyModeAndOwner(int descriptor, const struct stat& replaced) {
  if (fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0) {
    // Not permitted: the new file keeps this process's owner and group.
  }
  fchmod(descriptor, replaced.st_mode & 07777);
}

}  // namespace

struct AtomicPathSink::Platform {
  std::string target;     // the path after symbolic links
  std::string temporary;  // the named new file beside it, empty while unnamed or once in place
  int folder = -1;
  bool unnamed = false;
};

AtomicPathSink::AtomicPathSink(const char* path) : platform(new (std::nothrow) Platform) {
  if (platform == nullptr || path == nullptr || *path == '\0') {
    error = platform == nullptr ? ENOMEM : ENOENT;
    return;
  }
  try {
    if (ResolveLinks(path, platform->target, error) && Create()) return;
  } catch (const std::bad_alloc&) {
    error = ENOMEM;  // a name could not be held
  }
  Discard();
}

AtomicPathSink::~AtomicPathSink() { Discard(); }

bool AtomicPathSink::Create() {
  const std::string& target = platform->target;
  struct stat replaced;
  const bool exists = stat(target.c_str(), &replaced) == 0;
  if (exists && S_ISDIR(replaced.st_mode)) {
    error = EISDIR;
    return false;
  }
  platform->folder = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (platform->folder < 0) {
    error = errno;
    return false;
  }
  int descriptor = -1;
#ifdef O_TMPFILE
  descriptor = openat(platform->folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // Naming goes through /proc, which a chroot or a container may lack.
  if (descriptor >= 0 && access(DescriptorPath(descriptor).c_str(), F_OK) != 0) {
    close(descriptor);
    descriptor = -1;
  }
  platform->unnamed = descriptor >= 0;
#endif
  std::string& temporary = platform->temporary;
  for (int attempt = 0; descriptor < 0 && attempt < kNameAttempts; ++attempt) {
    temporary = FreshName();
    descriptor =
        openat(platform->folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      error = errno;
      temporary.clear();
      if (error != EEXIST) return false;
    }
  }
  if (descriptor < 0) return false;
  error = 0;
  if (exists) CopyModeAndOwner(descriptor, replaced);
  file = fdopen(descriptor, "w+b");
  if (file == nullptr) {
    error = errno;
    close(descriptor);
    return false;
  }
  sink.reset(new (std::nothrow) FileSink(file));
  if (sink == nullptr) error = ENOMEM;
  return sink != nullptr;
}

// Flushed to storage and exactly as long as what was written, before it may take the target's
// place.
bool AtomicPathSink::HoldsWhatWasWritten() {
  struct stat status;
  if (std::fflush(file) != 0 || fsync(fileno(file)) != 0 || fstat(fileno(file), &status) != 0) {
    error = errno;
    return false;
  }
  if (static_cast<std::uint64_t>(status.st_size) != extent) error = EIO;
  return error == 0;
}

bool AtomicPathSink::Commit() {
  if (file == nullptr || error != 0 || !HoldsWhatWasWritten()) {
    Discard();
    return false;
  }
  std::string& temporary = platform->temporary;
  if (platform->unnamed) {
    for (int attempt = 0; temporary.empty() && attempt < kNameAttempts; ++attempt) {
      temporary = FreshName();
      if (linkat(AT_FDCWD, DescriptorPath(fileno(file)).c_str(), platform->folder,
                 temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
        temporary.clear();
        if (error != EEXIST) break;
      }
    }
    if (temporary.empty()) {
      Discard();
      return false;
    }
    error = 0;
  }
  std::FILE* closing = file;
  file = nullptr;
  sink.reset();
  if (std::fclose(closing) != 0 || renameat(platform->folder, temporary.c_str(), platform->folder,
                                            BaseName(platform->target).c_str()) != 0) {
    error = errno;
    Discard();
    return false;
  }
  temporary.clear();
  // The new name is durable once its folder is; some file systems cannot sync a folder.
  fsync(platform->folder);
  Discard();
  return true;
}

void AtomicPathSink::RemoveTemporaryName() const {
  if (platform != nullptr && !platform->temporary.empty()) {
    unlinkat(platform->folder, platform->temporary.c_str(), 0);
  }
}

void AtomicPathSink::Discard() {
  sink.reset();
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  if (platform == nullptr) return;
  RemoveTemporaryName();
  platform->temporary.clear();
  if (platform->folder >= 0) close(platform->folder);
  platform->folder = -1;
}

}  // namespace bwshade
