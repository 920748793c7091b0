// Where bytes are written: the interface of the codec's outputs, and an open file as one. Tools
// that put a picture somewhere of their own (a held buffer, a descriptor) build on these.
#ifndef BWSHADE_BYTE_SINK_H
#define BWSHADE_BYTE_SINK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace bwshade {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // True when all count bytes were taken.
  virtual bool Write(const void* bytes, std::size_t count) = 0;
  // The system's errno of the first failed write, 0 when none failed for a known reason.
  virtual int Error() const { return 0; }
  // True where Seek can work: a seek of a sink that cannot seek changes nothing.
  virtual bool CanSeek() const { return false; }
  // Moves the write position to offset bytes after where the sink began, also past the bytes
  // written so far (the bytes between read as zeros); false when the output did not get there.
  virtual bool Seek(std::uint64_t offset) {
    static_cast<void>(offset);
    return false;
  }
};

// Writes from the file's position at construction; seeks where the file can (not on pipes).
class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* file);
  bool Write(const void* bytes, std::size_t count) override;
  int Error() const override { return error; }
  bool CanSeek() const override { return seekable; }
  bool Seek(std::uint64_t offset) override;

 private:
  std::FILE* file;
  std::fpos_t origin;
  bool seekable = false;
  int error = 0;
};

}  // namespace bwshade

#endif  // BWSHADE_BYTE_SINK_H
