/*
 * Bounds a picture's width and pixel count, multiplying in 64 bits against overflow.
 */
#include "bwshade/image_limits.h"

namespace bwshade {

bool IsStorableSize(int width, int height) {
  if (width < 1 || height < 1 || width >= kMaxImageWidth) return false;
  return std::int64_t{width} * height <= kMaxImagePixels;
}

}  // namespace bwshade
