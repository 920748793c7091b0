// The library's one atomic path sink: a picture for a path is written into a new file beside the
// path's target (symbolic links followed), unnamed where the system allows it, and put in the
// target's place by Commit in one rename, so that no failure destroys the file that was there or
// leaves a partial one. The new file takes the replaced file's mode and, where permitted, its
// owner; a folder at the path is refused. PictureSink::Path and BmpRowWriter write through it.
#ifndef BWSHADE_ATOMIC_PATH_SINK_H
#define BWSHADE_ATOMIC_PATH_SINK_H

#include <cstdint>
#include <cstdio>
#include <memory>

#include "bwshade/byte_sink.h"

namespace bwshade {

class AtomicPathSink final : public ByteSink {
 public:
  // Creates the new file; Error() says why when it could not (EISDIR for a folder at the path).
  // The path is in the system's narrow encoding (on Windows the ANSI code page, as the loads and
  // saves take it).
  explicit AtomicPathSink(const char* path);
#ifdef _WIN32
  // A UTF-16 path, for names beyond the ANSI code page.
  explicit AtomicPathSink(const wchar_t* path);
#endif
  ~AtomicPathSink() override;
  AtomicPathSink(const AtomicPathSink&) = delete;
  AtomicPathSink& operator=(const AtomicPathSink&) = delete;

  bool IsOpen() const { return file != nullptr; }
  bool Write(const void* bytes, std::size_t count) override;
  int Error() const override { return error; }
  bool CanSeek() const override { return file != nullptr; }
  bool Seek(std::uint64_t offset) override;
  // Flushes the new file to storage, checks that it holds exactly the bytes written and renames
  // it over the target; false (the new file gone, the target as it was) when that fails or a
  // write failed before.
  bool Commit();
  // Where the system made no unnamed file: removes the new file's name now, so that a caller
  // ending on an interrupt leaves nothing behind (from another thread too, while Commit and the
  // destructor are held off). Otherwise it does nothing.
  void RemoveTemporaryName() const;

 private:
  struct Platform;  // the system's own handles and names
  bool Create();
  bool HoldsWhatWasWritten();
  void Discard();

  std::unique_ptr<Platform> platform;
  std::FILE* file = nullptr;
  std::unique_ptr<FileSink> sink;
  std::uint64_t position = 0;
  std::uint64_t extent = 0;  // one past the furthest byte written
  int error = 0;
};

}  // namespace bwshade

#endif  // BWSHADE_ATOMIC_PATH_SINK_H
