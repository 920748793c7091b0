// The one place where sizes taken from files or callers are multiplied.
#ifndef BWSHADE_IMAGE_SIZE_ARITHMETIC_H
#define BWSHADE_IMAGE_SIZE_ARITHMETIC_H

#include <cstddef>
#include <cstdint>

namespace bwshade {

// Stores a * b in product and returns true, or returns false when the product does not fit.
inline bool MultiplySizes(std::size_t a, std::size_t b, std::size_t& product) {
  if (b != 0 && a > SIZE_MAX / b) return false;
  product = a * b;
  return true;
}

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_SIZE_ARITHMETIC_H
