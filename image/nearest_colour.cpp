// The plain nearest colour scan of an image's colour table.
#include "bmp/bit_depths.h"
#include "bmp/nearest_colour_search.h"
#include "bwshade/raster_image.h"

namespace bwshade {

std::uint8_t RasterImage::NearestPaletteIndex(const Pixel& colour) const {
  // Only indexed depths hold a table; every other entry reads as the same white, so the first one
  // wins and an empty scan's 0 is the answer.
  return ScanNearestEntry(palette, HeldTableEntries(palette, bitDepth), colour);
}

}  // namespace bwshade
