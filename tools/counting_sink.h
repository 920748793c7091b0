// A sink that passes bytes on and counts those taken, so that a file's size can be checked
// against what was written into it.
#ifndef BWSHADE_TOOLS_COUNTING_SINK_H
#define BWSHADE_TOOLS_COUNTING_SINK_H

#include <cstdint>

#include "bmp/byte_stream.h"

namespace bmp2bw {

class CountingSink final : public bwshade::ByteSink {
 public:
  explicit CountingSink(bwshade::ByteSink& inner) : inner(inner) {}
  bool Write(const void* bytes, std::size_t count) override {
    if (!inner.Write(bytes, count)) return false;
    taken += count;
    return true;
  }
  int Error() const override { return inner.Error(); }
  bool CanSeek() const override { return inner.CanSeek(); }
  bool Seek(std::uint64_t offset) override { return inner.Seek(offset); }
  // Every byte once, so also the size of the picture when rows were placed at their offsets.
  std::uint64_t BytesTaken() const { return taken; }

 private:
  bwshade::ByteSink& inner;
  std::uint64_t taken = 0;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_COUNTING_SINK_H
