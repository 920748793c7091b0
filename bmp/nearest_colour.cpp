// Matching a pixel to the nearest colour-table entry for indexed saves.
#include "bwshade/raster_image.h"

namespace bwshade {

std::uint8_t RasterImage::NearestPaletteIndex(const Pixel& colour) const {
  // Without a table every entry reads as the same white, so the first one always wins.
  if (palette == nullptr) return 0;
  const int entries = PaletteSize();
  int best = 999999;
  int nearest = 0;
  for (int i = 0; i < entries && best != 0; ++i) {
    const Pixel& entry = palette[i];
    const int blue = entry.blue - colour.blue;
    const int green = entry.green - colour.green;
    const int red = entry.red - colour.red;
    const int distance = blue * blue + green * green + red * red;
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return static_cast<std::uint8_t>(nearest);
}

}  // namespace bwshade
