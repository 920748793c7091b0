// How many bytes one pixel row takes in a BMP file.
#ifndef BWSHADE_BMP_ROW_LAYOUT_H
#define BWSHADE_BMP_ROW_LAYOUT_H

#include <cstddef>

namespace bwshade {

// Data bytes ceil(depth * width / 8), rounded up to a multiple of 4. Images within the size
// limit always fit; 0 means the product does not fit and the row cannot exist.
std::size_t RowLength(int bitDepth, int width);

}  // namespace bwshade

#endif  // BWSHADE_BMP_ROW_LAYOUT_H
