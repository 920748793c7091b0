// The standard, the grey ramp and a caller's colour tables of an image.
#include <algorithm>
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

bool RasterImage::SetPalette(const Pixel* colours, int count) {
  const int entries = PaletteSize();
  if (palette == nullptr || colours == nullptr || count < 1 || count > entries) return false;
  for (int index = 0; index < entries; ++index)
    palette[index] = colours[std::min(index, count - 1)];
  return true;
}

}  // namespace bwshade
