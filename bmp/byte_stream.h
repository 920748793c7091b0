// Where the codec reads BMP bytes from and writes them to: an open file or memory. Reads go
// strictly forward, so pipes and standard input serve as well as files; writes go forward too
// unless the writer places rows at their own offsets, which only a seekable sink allows.
#ifndef BWSHADE_BMP_BYTE_STREAM_H
#define BWSHADE_BMP_BYTE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bwshade/byte_sink.h"

namespace bwshade {

// Buffer sizes of the row reader and writer: small where the picture streams (the export runs on
// handhelds), larger where a whole image is held anyway and more rows a pass make moving them
// between rows and columns cheaper.
constexpr std::size_t kStreamingBufferBytes = std::size_t{1} << 18;
constexpr std::size_t kWholeImageBufferBytes = std::size_t{1} << 20;

// Reads like fread: a read that asks for more than is left copies what is left and sets the
// end-of-data indicator, which stays set.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to count bytes into buffer; returns how many arrived.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // True once a read has come back short.
  virtual bool AtEnd() const = 0;
  // The system's errno of a failed read, 0 when the data simply ended.
  virtual int Error() const { return 0; }
};

class FileSource final : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file(file) {}
  std::size_t Read(void* buffer, std::size_t count) override;
  bool AtEnd() const override;
  int Error() const override;

 private:
  std::FILE* file;
  int error = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  std::size_t Read(void* buffer, std::size_t count) override;
  bool AtEnd() const override { return ended; }

 private:
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position = 0;
  bool ended = false;
};

// ReadChecked on a source: false without reading once the data has ended, false when fewer
// than itemCount whole items arrive (a partial item's bytes are still copied).
bool ReadChecked(ByteSource& source, void* buffer, int itemSize, int itemCount);
// Reads and discards count bytes; stops quietly at the end of the data.
void SkipForward(ByteSource& source, std::int64_t count);

// Writes into a vector from its end at construction, growing it as needed; false, and the sink
// takes nothing more, once memory runs out.
class MemorySink final : public ByteSink {
 public:
  explicit MemorySink(std::vector<std::uint8_t>& bytes)
      : bytes(bytes), origin(bytes.size()), position(bytes.size()) {}
  bool Write(const void* data, std::size_t count) override;
  bool CanSeek() const override { return true; }
  bool Seek(std::uint64_t offset) override;

 private:
  std::vector<std::uint8_t>& bytes;
  std::size_t origin;
  std::size_t position;
  bool failed = false;
};

// Writes the low byteCount bytes of value, least significant first.
bool WriteLittleEndian(ByteSink& sink, std::uint32_t value, int byteCount);

}  // namespace bwshade

#endif  // BWSHADE_BMP_BYTE_STREAM_H
