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

// Resamples image to width x height, each direction on its own, with the windows of Pillow's
// resize: target pixel i is centred on source position (i + 0.5) * source / target, reads the
// source pixels within the filter's support of it (cut at the edges), weighed by the filter's
// values there divided by their sum, then rounded half up to 14-bit integers, what rounding
// left over given to the largest, so that they sum to exactly 2^14. Each row is filtered across
// first, its sums kept to 1/64 level (floored, as 16-bit integers), then the rows down, the sums
// rounded half up and clamped to 0..255: integer arithmetic, the same bytes on every target and
// for every thread count, and an area of one colour stays that colour. All four bytes of a pixel
// are filtered alike, alpha included (straight, not premultiplied). A 32-bit image stays 32
// bits; every other depth becomes 24 bits without colour table, an indexed image resampled from
// its colours. The resolution is kept. threads bands of target rows run at once (1 or less: the
// calling thread alone). False, the image unchanged, for a size outside IsStorableSize or
// without memory.
bool Resample(RasterImage& image, int width, int height,
              ResampleFilter filter = ResampleFilter::kLanczos3, int threads = 1);

}  // namespace bwshade

#endif  // BWSHADE_RESAMPLE_H
