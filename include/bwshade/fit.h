// Fitting a picture to a panel of exactly one size: scaled inside it and padded, or scaled to
// cover it and cropped, with the sizes rounded as Pillow's ImageOps.contain, pad and fit round
// them, so that a picture comes out where those put it.
#ifndef BWSHADE_FIT_H
#define BWSHADE_FIT_H

#include "bwshade/pixel.h"
#include "bwshade/raster_image.h"
#include "bwshade/resample.h"

namespace bwshade {

// A picture of width x height inside a box of boxWidth x boxHeight (all sides at least 1): the
// scaled size, with the same ratio as contain: the side that differs is round(other side's
// ratio x box side), Python's round (halves to even), at least 1; and where pad puts it,
// centred: round(spare / 2) along the side with room to spare.
struct PaddedFit {
  int width;
  int height;
  int left;
  int top;
};
PaddedFit PaddedPlacement(int width, int height, int boxWidth, int boxHeight);

// The part of a width x height picture that fit scales onto a box of boxWidth x boxHeight: the
// largest of the box's ratio, centred, in exact doubles as fit computes it.
ResampleBox CoveringCrop(int width, int height, int boxWidth, int boxHeight);

struct FitOptions {
  bool crop = false;                     // cover the box and cut, instead of padding
  Pixel background{255, 255, 255, 255};  // the padding: opaque white
  ResampleFilter filter = ResampleFilter::kLanczos3;
  int threads = 1;
};

// Makes image exactly width x height: resampled to PaddedPlacement's size and placed on the
// background there, or with options.crop resampled from CoveringCrop's part of it. The depth
// becomes 24 or 32 bits as Resample makes it; the resolution stays. False, the image unchanged,
// for a size outside IsStorableSize or without memory.
bool FitToBox(RasterImage& image, int width, int height, const FitOptions& options = {});

}  // namespace bwshade

#endif  // BWSHADE_FIT_H
