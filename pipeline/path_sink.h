// The library's one atomic path sink: a picture for a path is written into a new file beside the
// path's target (symbolic links followed), unnamed where the system allows it, and put in the
// target's place by Commit in one rename, so that no failure destroys the file that was there or
// leaves a partial one. The new file takes the replaced file's mode and, where permitted, its
// owner; a folder at the path is refused.
#ifndef BWSHADE_PIPELINE_PATH_SINK_H
#define BWSHADE_PIPELINE_PATH_SINK_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bmp/byte_stream.h"

namespace bwshade {

class AtomicPathSink final : public ByteSink {
 public:
  // Creates the new file; Error() says why when it could not (EISDIR for a folder at the path).
  explicit AtomicPathSink(const char* path);
  ~AtomicPathSink() override;
  AtomicPathSink(const AtomicPathSink&) = delete;
  AtomicPathSink& operator=(const AtomicPathSink&) = delete;

  bool IsOpen() const { return file != nullptr; }
  bool Write(const void* bytes, std::size_t count) override;
  int Error() const override { return error; }
  bool CanSeek() const override { return file != nullptr; }
  bool Seek(std::uint64_t offset) override;
  // Flushes the new file to storage and renames it over the target; false (the new file gone,
  // the target as it was) when that fails or a write failed before.
  bool Commit();

 private:
  struct Platform;  // the system's own handles (a folder, an unnamed file)
  bool Create(const char* path);
  void Discard();

  std::unique_ptr<Platform> platform;
  std::string target;     // the path after symbolic links
  std::string temporary;  // the named new file beside it, empty while unnamed or once in place
  std::FILE* file = nullptr;
  std::unique_ptr<FileSink> sink;
  int error = 0;
};

}  // namespace bwshade

#endif  // BWSHADE_PIPELINE_PATH_SINK_H
