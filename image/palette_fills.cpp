// The standard and the grey ramp colour tables of an image.
#include <cstdint>

#include "bmp/standard_palettes.h"
#include "bwshade/raster_image.h"

namespace bwshade {

bool RasterImage::FillStandardPalette() {
  return palette != nullptr && FillStandardTable(bitDepth, palette);
}

bool RasterImage::FillGreyPalette() {
  // A table exists exactly at 1, 4 and 8 bits.
  if (palette == nullptr) return false;
  const int entries = PaletteSize();
  // 255, 17 and 1 at 1, 4 and 8 bits: black to white in even steps.
  const int step = 255 / (entries - 1);
  for (int index = 0; index < entries; ++index) {
    const auto level = static_cast<std::uint8_t>(step * index);
    SetPaletteEntry(index, Pixel{level, level, level, 0});
  }
  return true;
}

}  // namespace bwshade
