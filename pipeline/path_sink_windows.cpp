// The atomic path sink on Windows: a new file with a fresh name beside the path, which Commit
// moves over it with MoveFileEx (replacing, written through). Windows resolves links itself; a
// new file takes its folder's permissions, as a file replaced there would.
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>

#include "pipeline/path_sink.h"

namespace bwshade {
namespace {

// Names already taken are skipped; more than this many in a row means something else is wrong.
constexpr int kNameAttempts = 100;

std::string FreshName(const std::string& target) {
  static std::atomic<unsigned long long> count{0};
  return target + ".partial-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64()) + "-" + std::to_string(count++);
}

int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

struct AtomicPathSink::Platform {};

AtomicPathSink::AtomicPathSink(const char* path) : platform(new (std::nothrow) Platform) {
  if (platform == nullptr || path == nullptr || *path == '\0') {
    error = platform == nullptr ? ENOMEM : ENOENT;
    return;
  }
  if (!Create(path)) Discard();
}

AtomicPathSink::~AtomicPathSink() { Discard(); }

bool AtomicPathSink::Create(const char* path) {
  target = path;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = EISDIR;
    return false;
  }
  for (int attempt = 0; file == nullptr && attempt < kNameAttempts; ++attempt) {
    temporary = FreshName(target);
    // "x": created new, never an existing file opened.
    file = std::fopen(temporary.c_str(), "w+bx");
    if (file == nullptr) {
      error = errno;
      temporary.clear();
      if (error != EEXIST) return false;
    }
  }
  if (file == nullptr) return false;
  error = 0;
  sink.reset(new (std::nothrow) FileSink(file));
  if (sink == nullptr) error = ENOMEM;
  return sink != nullptr;
}

bool AtomicPathSink::Write(const void* bytes, std::size_t count) {
  if (sink == nullptr) return false;
  const bool written = sink->Write(bytes, count);
  if (!written && error == 0) error = sink->Error();
  return written;
}

bool AtomicPathSink::Seek(std::uint64_t offset) {
  if (sink == nullptr) return false;
  const bool moved = sink->Seek(offset);
  if (!moved && error == 0) error = sink->Error();
  return moved;
}

bool AtomicPathSink::Commit() {
  if (file == nullptr || error != 0) {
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
  if (MoveFileExA(temporary.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = ErrnoOf(GetLastError());
    Discard();
    return false;
  }
  temporary.clear();
  return true;
}

void AtomicPathSink::Discard() {
  sink.reset();
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  if (!temporary.empty()) DeleteFileA(temporary.c_str());
  temporary.clear();
}

}  // namespace bwshade
