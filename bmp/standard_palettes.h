// The standard colour tables of the indexed depths, for images and for the BMP reader alike.
#ifndef BWSHADE_BMP_STANDARD_PALETTES_H
#define BWSHADE_BMP_STANDARD_PALETTES_H

#include "bwshade/pixel.h"

namespace bwshade {

// Writes the 2^bitDepth entries of the standard table of 1, 2 (greys 0, 85, 170, 255), 4 or 8
// bits; false at other depths.
bool FillStandardTable(int bitDepth, Pixel* table);

}  // namespace bwshade

#endif  // BWSHADE_BMP_STANDARD_PALETTES_H
