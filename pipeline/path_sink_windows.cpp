// The atomic path sink on Windows: a new file with a fresh name beside the path, which Commit
// moves over it with MoveFileExW (replacing, written through, which makes the rename durable).
// A symbolic link at the path is replaced itself (links are rare on Windows and need privileges
// to make); a new file takes its folder's permissions, as a file replaced there would.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <random>
#include <string>

#include "bwshade/atomic_path_sink.h"

namespace bwshade {
namespace {

// Names already taken are skipped; more than this many in a row means something else is wrong.
constexpr int kNameAttempts = 100;

int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// A short name no other writer is likely to choose: this process's random tag and a count of
// its own.
std::wstring FreshName(const std::wstring& target) {
  static const unsigned long long tag = std::random_device()();
  static std::atomic<unsigned long long> count{0};
  return FolderOf(target) + L".bwshade-" + std::to_wstring(tag) + L"-" + std::to_wstring(count++) +
         L".tmp";
}

}  // namespace

struct AtomicPathSink::Platform {
  std::wstring target;
  std::wstring temporary;  // the new file beside it, empty once in place
};

AtomicPathSink::AtomicPathSink(const char* path) : platform(new (std::nothrow) Platform) {
  if (platform == nullptr || path == nullptr || *path == '\0') {
    error = platform == nullptr ? ENOMEM : ENOENT;
    return;
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) {
    error = EINVAL;
    return;
  }
  try {
    platform->target.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, path, -1, &platform->target[0], length);
    platform->target.pop_back();
    if (Create()) return;
  } catch (const std::bad_alloc&) {
    error = ENOMEM;  // a name could not be held
  }
  Discard();
}

AtomicPathSink::AtomicPathSink(const wchar_t* path) : platform(new (std::nothrow) Platform) {
  if (platform == nullptr || path == nullptr || *path == L'\0') {
    error = platform == nullptr ? ENOMEM : ENOENT;
    return;
  }
  try {
    platform->target = path;
    if (Create()) return;
  } catch (const std::bad_alloc&) {
    error = ENOMEM;  // a name could not be held
  }
  Discard();
}

AtomicPathSink::~AtomicPathSink() { Discard(); }

bool AtomicPathSink::Create() {
  const DWORD attributes = GetFileAttributesW(platform->target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;
    return false;
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < kNameAttempts; ++attempt) {
    platform->temporary = FreshName(platform->target);
    handle = CreateFileW(platform->temporary.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error = ErrnoOf(GetLastError());
      platform->temporary.clear();
      if (error != EEXIST) return false;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return false;
  error = 0;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
  file = descriptor >= 0 ? _fdopen(descriptor, "w+b") : nullptr;
  if (file == nullptr) {
    error = errno;
    if (descriptor >= 0) {
      _close(descriptor);
    } else {
      CloseHandle(handle);
    }
    return false;
  }
  sink.reset(new (std::nothrow) FileSink(file));
  if (sink == nullptr) error = ENOMEM;
  return sink != nullptr;
}

// Flushed to storage and exactly as long as what was written, before it may take the target's
// place.
bool AtomicPathSink::HoldsWhatWasWritten() {
  if (std::fflush(file) != 0) {
    error = errno;
    return false;
  }
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER size;
  if (!FlushFileBuffers(handle) || !GetFileSizeEx(handle, &size)) {
    error = ErrnoOf(GetLastError());
    return false;
  }
  if (static_cast<std::uint64_t>(size.QuadPart) != extent) error = EIO;
  return error == 0;
}

bool AtomicPathSink::Commit() {
  if (file == nullptr || error != 0 || !HoldsWhatWasWritten()) {
    Discard();
    return false;
  }
  std::FILE* closing = file;
  file = nullptr;
  sink.reset();
  if (std::fclose(closing) != 0) {
    error = errno;
    Discard();
    return false;
  }
  if (MoveFileExW(platform->temporary.c_str(), platform->target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = ErrnoOf(GetLastError());
    Discard();
    return false;
  }
  platform->temporary.clear();
  return true;
}

void AtomicPathSink::RemoveTemporaryName() const {
  if (platform != nullptr && !platform->temporary.empty()) {
    DeleteFileW(platform->temporary.c_str());
  }
}

void AtomicPathSink::Discard() {
  sink.reset();
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  RemoveTemporaryName();
  if (platform != nullptr) platform->temporary.clear();
}

}  // namespace bwshade
