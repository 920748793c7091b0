#include <cstdint>

#include "bwshade/image_limits.h"

namespace bwshade {

int IntegerPower(int base, int exponent) {
  // Colour-table sizes rely on the wrap: 2^31 is the most negative value and 2^32 is 0.
  // Squaring gives the same product modulo 2^32 as repeated multiplication, in log time.
  std::uint32_t result = 1;
  std::uint32_t factor = static_cast<std::uint32_t>(base);
  for (int remaining = exponent; remaining > 0; remaining >>= 1) {
    if (remaining & 1) result *= factor;
    factor *= factor;
  }
  return static_cast<int>(result);
}

}  // namespace bwshade
