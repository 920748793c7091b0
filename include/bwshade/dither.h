// Turning a picture into the colours of a small table: nearest colours, error diffusion and
// ordered dithering, in integer arithmetic, the same bytes on every target.
#ifndef BWSHADE_DITHER_H
#define BWSHADE_DITHER_H

#include "bwshade/raster_image.h"

namespace bwshade {

// kNearest is what a save does by itself; kFloydSteinberg (serpentine) and kAtkinson spread each
// pixel's error to its neighbours, rows from the bottom row up (the order a save writes them),
// the bottom row left to right; kBayer8 compares with the 8 x 8 Bayer matrix at
// (x mod 8, y mod 8), y from the top.
enum class DitherMethod { kNearest, kFloydSteinberg, kAtkinson, kBayer8 };

// Turns an image of 1, 4 or 8 bits into colours of its own table, so that a save writes the
// chosen indices. False, changing nothing, at 16, 24 and 32 bits.
bool Dither(RasterImage& image, DitherMethod method);

}  // namespace bwshade

#endif  // BWSHADE_DITHER_H
