// The shade filter's kernels, beneath the public filter of bwshade/shade.h.
#ifndef BWSHADE_EXPORT_SHADE_FILTER_H
#define BWSHADE_EXPORT_SHADE_FILTER_H

#include <cstdint>

#include "bwshade/raster_image.h"
#include "bwshade/shade.h"

namespace bwshade {

// True when (0.3 red + 0.6 green) + 0.1 blue, in doubles in that order, truncates above 127.
bool IsBright(const Pixel& pixel);

// Whitens every bright pixel of a run of count pixels, keeping alpha: the one kernel of the
// whole-image filter and of the streamed export.
void ShadePixels(Pixel* pixels, int count);
// The same on count pixels of 3 bytes each (blue, green, red), as a 24-bit BMP row holds them.
void ShadeBgrBytes(std::uint8_t* bytes, int count);

}  // namespace bwshade

#endif  // BWSHADE_EXPORT_SHADE_FILTER_H
