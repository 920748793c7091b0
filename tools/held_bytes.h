// The bytes of an output that gets all of a picture or nothing and cannot be replaced in one step
// (a pipe, a device): the first few MiB in memory, the rest in an unnamed scratch file, so that a
// picture of any size costs little memory before it is sent. It seeks (for rows placed at their
// offsets) by moving everything into the scratch file.
#ifndef BWSHADE_TOOLS_HELD_BYTES_H
#define BWSHADE_TOOLS_HELD_BYTES_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bwshade/byte_sink.h"

namespace bmp2bw {

class HeldBytes final : public bwshade::ByteSink {
 public:
  HeldBytes() = default;
  ~HeldBytes() override;
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;

  bool Write(const void* bytes, std::size_t count) override;
  int Error() const override;
  bool CanSeek() const override { return true; }
  bool Seek(std::uint64_t offset) override;
  // Sends everything held to stream, in the order of the offsets, and flushes it.
  bool SendTo(std::FILE* stream);
  // One past the furthest byte held: the picture's size, also when rows were placed at their
  // offsets or a header field was written again at the end.
  std::uint64_t Extent() const { return extent; }

 private:
  // The scratch file holds the bytes at their own offsets; those in memory are not in it.
  bool WriteHere(const void* bytes, std::size_t count);
  bool OpenSpill();
  bool MoveMemoryToSpill();
  bool WriteMemory(bwshade::ByteSink& sink) const;
  bool SendSpill(bwshade::FileSink& out);

  std::vector<std::uint8_t> memory;
  std::FILE* spill = nullptr;
  std::unique_ptr<bwshade::FileSink> spillSink;
  bool memoryInSpill = false;
  std::uint64_t position = 0;
  std::uint64_t extent = 0;
  int error = 0;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_HELD_BYTES_H
