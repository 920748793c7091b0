// One stored pixel or colour-table entry of a bwshade image.
#ifndef BWSHADE_PIXEL_H
#define BWSHADE_PIXEL_H

#include <cstdint>

namespace bwshade {

// Four bytes in the memory order of a BMP colour-table entry; alpha is the entry's reserved byte.
struct Pixel {
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
  std::uint8_t alpha;
};

static_assert(sizeof(Pixel) == 4, "Pixel must map byte for byte onto a BMP colour-table entry");

}  // namespace bwshade

#endif  // BWSHADE_PIXEL_H
