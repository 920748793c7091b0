/*
 * Computes padded file row lengths and allocates pixel rows, passing both products through
 * MultiplySizes so that overflow yields 0 or null.
 */
#include "bmp/row_layout.h"

#include <cstdint>
#include <new>

#include "bmp/size_arithmetic.h"

namespace bwshade {

std::size_t RowLength(int bitDepth, int width) {
  std::size_t bits = 0;
  // The sign tests come first because the casts would turn a negative value into a huge size.
  if (bitDepth < 1 || width < 1 ||
      !MultiplySizes(static_cast<std::size_t>(bitDepth), static_cast<std::size_t>(width), bits) ||
      bits > INT32_MAX) {
    return 0;
  }
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 103 / 32 = 3 words, 12
  // bytes.
  return (bits + 31) / 32 * 4;
}

std::unique_ptr<Pixel[]> NewPixelRows(int width, int count) {
  std::size_t pixels = 0;
  if (!MultiplySizes(static_cast<std::size_t>(width), static_cast<std::size_t>(count), pixels)) {
    return nullptr;
  }
  return std::unique_ptr<Pixel[]>(new (std::nothrow) Pixel[pixels]);
}

}  // namespace bwshade
