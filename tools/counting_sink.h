// A sink that passes bytes on and keeps the extent of those taken, so that a file's size can be
// checked against what was written into it.
#ifndef BWSHADE_TOOLS_COUNTING_SINK_H
#define BWSHADE_TOOLS_COUNTING_SINK_H

#include <algorithm>
#include <cstdint>

#include "bwshade/byte_sink.h"

namespace bmp2bw {

class CountingSink final : public bwshade::ByteSink {
 public:
  explicit CountingSink(bwshade::ByteSink& inner) : inner(inner) {}
  bool Write(const void* bytes, std::size_t count) override {
    if (!inner.Write(bytes, count)) return false;
    position += count;
    extent = std::max(extent, position);
    return true;
  }
  int Error() const override { return inner.Error(); }
  bool CanSeek() const override { return inner.CanSeek(); }
  bool Seek(std::uint64_t offset) override {
    if (!inner.Seek(offset)) return false;
    position = offset;
    return true;
  }
  // One past the furthest byte written: the picture's size, also when rows were placed at their
  // offsets or a header field was written again at the end.
  std::uint64_t Extent() const { return extent; }

 private:
  bwshade::ByteSink& inner;
  std::uint64_t position = 0;
  std::uint64_t extent = 0;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_COUNTING_SINK_H
