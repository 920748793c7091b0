// The weights of one direction of a resampling: which source pixels each target pixel reads and
// how much of each, as integers, worked out once per picture.
#ifndef BWSHADE_UTILITIES_RESAMPLE_TAPS_H
#define BWSHADE_UTILITIES_RESAMPLE_TAPS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bwshade/resample.h"

namespace bwshade {

// Weights are fixed point with this many bits below one; each target pixel's sum to exactly one.
constexpr int kWeightBits = 14;

// The filter's value at x (in source pixels at scale 1), from additions, multiplications,
// divisions and floor alone, so that every target computes the same bits.
double FilterValue(ResampleFilter filter, double x);
// How far from its centre the filter reaches at scale 1.
double FilterSupport(ResampleFilter filter);

// Target pixel i reads count[i] source pixels from start[i], weighed by the count[i] weights from
// weights[offset[i]].
struct ResampleTaps {
  std::vector<int> start;
  std::vector<int> count;
  std::vector<std::size_t> offset;
  std::vector<std::int16_t> weights;
  int widest = 0;  // the largest count
};

// The taps that map source pixels from to to (of sourceSize, 0 <= from < to <= sourceSize) onto
// targetSize pixels: target pixel i centred at from + (i + 0.5) * scale, the filter stretched by
// scale = (to - from) / targetSize where that exceeds 1, the window cut to the picture and its
// weights divided by their sum, then rounded half up to kWeightBits bits with what rounding
// left over given to the (first) largest weight. False without memory.
bool ComputeTaps(ResampleFilter filter, int sourceSize, double from, double to, int targetSize,
                 ResampleTaps& taps);

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_RESAMPLE_TAPS_H
