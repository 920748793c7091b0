// The row routine that matches a bit depth, for the load and the save.
#ifndef BWSHADE_BMP_ROW_DISPATCH_H
#define BWSHADE_BMP_ROW_DISPATCH_H

#include <cstdint>

#include "bwshade/raster_image.h"

namespace bwshade {

using RowDecoder = bool (RasterImage::*)(const std::uint8_t*, int, int);
using RowEncoder = bool (RasterImage::*)(std::uint8_t*, int, int) const;

// Null at 16 bits, whose words are moved without these routines.
RowDecoder RowDecoderFor(int bitDepth);
RowEncoder RowEncoderFor(int bitDepth);

}  // namespace bwshade

#endif  // BWSHADE_BMP_ROW_DISPATCH_H
