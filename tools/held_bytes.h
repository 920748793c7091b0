// The bytes of an output that gets all of a picture or nothing and cannot be replaced in one step
// (a pipe, a device): the first few MiB in memory, the rest in an unnamed scratch file, so that a
// picture of any size costs little memory before it is sent.
#ifndef BWSHADE_TOOLS_HELD_BYTES_H
#define BWSHADE_TOOLS_HELD_BYTES_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bmp/byte_stream.h"

namespace bmp2bw {

class HeldBytes final : public bwshade::ByteSink {
 public:
  HeldBytes() = default;
  ~HeldBytes() override;
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;

  bool Write(const void* bytes, std::size_t count) override;
  int Error() const override { return error; }
  // Sends everything held to stream, in the order it came, and flushes it.
  bool SendTo(std::FILE* stream);

 private:
  bool Spill(const void* bytes, std::size_t count);

  std::vector<std::uint8_t> memory;
  std::FILE* spill = nullptr;
  int error = 0;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_HELD_BYTES_H
