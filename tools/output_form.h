// The picture bmp2bw writes: by default the export's (shaded, 24 bits, the input's size), or the
// depth, table, tone, dithering, turn, size and file form asked for on the command line.
#ifndef BWSHADE_TOOLS_OUTPUT_FORM_H
#define BWSHADE_TOOLS_OUTPUT_FORM_H

#include <vector>

#include "bwshade/bmp_save_options.h"
#include "bwshade/dither.h"
#include "bwshade/picture_pipeline.h"
#include "bwshade/pixel.h"

namespace bmp2bw {

struct OutputForm {
  bool noShade = false;
  int depth = 24;
  bool depthGiven = false;   // --depth was given; else 24 bits, or what --palette needs
  bool grey = false;         // at 1, 4 and 8 bits the grey ramp instead of the standard table
  bool ditherGiven = false;  // --dither was given; else Floyd-Steinberg into a table
  bool linearGiven = false;  // --linear was given
  // The tone and the choice of entries: the method, --gamma and --linear.
  bwshade::DitherOptions dither{bwshade::DitherMethod::kFloydSteinberg, 1.0, false};
  std::vector<bwshade::Pixel> palette;  // --palette's colours, index i the i-th; empty: none
  bwshade::PictureGeometry geometry;    // --rotate, --fit, --crop, --filter, --background
  bool cropGiven = false;
  bool filterGiven = false;
  bool backgroundGiven = false;
  bwshade::BmpSaveOptions save;
};

}  // namespace bmp2bw

#endif  // BWSHADE_TOOLS_OUTPUT_FORM_H
