// The one place where sizes taken from files or callers are multiplied.
#ifndef BWSHADE_BMP_SIZE_ARITHMETIC_H
#define BWSHADE_BMP_SIZE_ARITHMETIC_H

#include <cstddef>
#include <cstdint>

namespace bwshade {

// Stores a * b in product and returns true, or returns false when the product does not fit.
inline bool MultiplySizes(std::size_t a, std::size_t b, std::size_t& product) {
  if (b != 0 && a > SIZE_MAX / b) return false;
  product = a * b;
  return true;
}

// The length of rows rows, and row `row`, of a block of rows rowLength elements apart. The
// block's size went through MultiplySizes, so no length inside it can overflow.
inline std::size_t RowsLength(std::size_t rowLength, int rows) {
  return rowLength * static_cast<std::size_t>(rows);
}
template <typename Element>
Element* RowAt(Element* block, std::size_t rowLength, int row) {
  return block + RowsLength(rowLength, row);
}

}  // namespace bwshade

#endif  // BWSHADE_BMP_SIZE_ARITHMETIC_H
