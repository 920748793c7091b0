// Resampling a bwshade image through a separable filter that widens with the reduction, so that
// detail the new size cannot hold is filtered out instead of folded back as moire.
#ifndef BWSHADE_RESAMPLE_H
#define BWSHADE_RESAMPLE_H

#include "bwshade/raster_image.h"

namespace bwshade {

// The filters, by their support in source pixels at scale 1 (widened by the reduction factor
// when shrinking): box 0.5, triangle 1, Catmull-Rom (cubic, a = -0.5) 2, Lanczos-3 3.
enum class ResampleFilter { kBox, kTriangle, kCatmullRom, kLanczos3 };

// A part of a picture in source pixels, from (left, top) to (right, bottom): the part that a
// resampling maps onto its target. The filter still reads pixels beyond it, up to the edges.
struct ResampleBox {
  double left;
  double top;
  double right;
  double bottom;
};

// Resamples image to width x height, each direction on its own: target pixel i samples the
// source around (i + 0.5) * source / target, its weights the filter's values there, normalised,
// then rounded to 14-bit integers that sum to exactly 2^14. Rows are filtered across first
// (kept with 6 bits below the level), then down; integer arithmetic throughout, so the bytes
// are the same on every target and for every thread count. All four bytes of a pixel are
// filtered alike, alpha included (straight, not premultiplied); an area of one colour stays that
// colour. A 32-bit image stays 32 bits; every other depth becomes 24 bits without colour table,
// an indexed image resampled from its colours. The resolution is kept. threads bands of target
// rows run at once (1 or less: the calling thread alone). False, the image unchanged, for a
// size outside IsStorableSize or without memory.
bool Resample(RasterImage& image, int width, int height,
              ResampleFilter filter = ResampleFilter::kLanczos3, int threads = 1);

}  // namespace bwshade

#endif  // BWSHADE_RESAMPLE_H
