// How many bytes one pixel row takes in a BMP file, and room for rows of pixels.
#ifndef BWSHADE_BMP_ROW_LAYOUT_H
#define BWSHADE_BMP_ROW_LAYOUT_H

#include <cstddef>
#include <memory>

#include "bwshade/pixel.h"

namespace bwshade {

// Data bytes ceil(depth * width / 8), rounded up to a multiple of 4. Images within the size
// limit always fit; 0 means the product does not fit and the row cannot exist.
std::size_t RowLength(int bitDepth, int width);

// Uninitialised room for count rows of width pixels; null when it cannot be had.
std::unique_ptr<Pixel[]> NewPixelRows(int width, int count);

}  // namespace bwshade

#endif  // BWSHADE_BMP_ROW_LAYOUT_H
