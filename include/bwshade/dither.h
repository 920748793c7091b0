// Turning a picture into the colours of a small table: nearest colours, error diffusion and
// ordered dithering, in integer arithmetic, the same bytes on every target.
#ifndef BWSHADE_DITHER_H
#define BWSHADE_DITHER_H

#include "bwshade/raster_image.h"

namespace bwshade {

// kNearest is what a save does by itself: the nearest entry by squared distance of blue, green
// and red, the lowest index among equals. Every method picks its entries by that same rule.
// kFloydSteinberg (7, 3, 5, 1 sixteenths; serpentine) and kAtkinson (1/8 to each of six
// neighbours, two rows ahead; every row left to right) spread each pixel's error to its
// neighbours, rows from the bottom row up (the order a save writes them), the bottom row left to
// right. Errors are kept per channel in whole levels; a pixel adds the shares it was given,
// divided by 16 (or 8) and rounded half away from zero, and is clamped to 0..255 before its entry
// is chosen, so every error lies within 255 levels and nothing wraps.
// kBayer8 adds to all three channels, clamped, the offset (63 - 2b) / 128 x A (rounded half away
// from zero) for the value b of the 8 x 8 Bayer matrix at (x mod 8, y mod 8), y from the top,
// then takes the nearest entry. A is the table's largest step from an entry to its nearest
// different one, in the channel that differs most (255 for black and white, 17 for the 16-grey
// ramp): at 1 bit black and white, a threshold per position.
enum class DitherMethod { kNearest, kFloydSteinberg, kAtkinson, kBayer8 };

// Turns an image of 1, 4 or 8 bits into colours of its own table (all four bytes of the chosen
// entry), so that a save writes the chosen indices. False, changing nothing, at 16, 24 and 32
// bits, for an image without its table, and without memory for a few rows.
bool Dither(RasterImage& image, DitherMethod method);

}  // namespace bwshade

#endif  // BWSHADE_DITHER_H
