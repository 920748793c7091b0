#include <cstdint>

#include "bwshade/raster_image.h"

namespace bwshade {

int IntegerPower(int base, int exponent) {
  // Colour-table sizes rely on the wrap: 2^31 is the most negative value and 2^32 is 0.
  std::uint32_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= static_cast<std::uint32_t>(base);
  return static_cast<int>(result);
}

}  // namespace bwshade
