#include "bmp/row_layout.h"

#include <cstdint>

#include "bmp/size_arithmetic.h"

namespace bwshade {

std::size_t RowLength(int bitDepth, int width) {
  std::size_t bits = 0;
  if (bitDepth < 1 || width < 1 ||
      !MultiplySizes(static_cast<std::size_t>(bitDepth), static_cast<std::size_t>(width), bits) ||
      bits > INT32_MAX) {
    return 0;
  }
  return (bits + 31) / 32 * 4;
}

}  // namespace bwshade
