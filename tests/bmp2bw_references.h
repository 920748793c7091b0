// What bmp2bw's outputs are compared with: the export's bytes, and the whole-image path's (load
// with the common variants, shade, save at 24 bits, or the module's steps for an output choice).
#ifndef BWSHADE_TESTS_BMP2BW_REFERENCES_H
#define BWSHADE_TESTS_BMP2BW_REFERENCES_H

#include <string>

#include "bwshade/bwshade.h"
#include "bwshade/dither.h"
#include "bwshade/load_report.h"
#include "bwshade/raster_image.h"
#include "bwshade/rescale.h"
#include "export/shade_filter.h"
#include "support/test_files.h"

namespace bwshade::test {

// What the library's export writes for these input bytes.
inline Bytes ExportOutput(const Bytes& input) {
  ScratchDirectory scratch;
  const std::string in = scratch.Write("in.bmp", input);
  const std::string out = scratch.File("out.bmp");
  BMP2BWShade(std::wstring(in.begin(), in.end()).c_str(),
              std::wstring(out.begin(), out.end()).c_str());
  return ReadFileBytes(out);
}

// The module's steps for one of bmp2bw's output forms; the defaults are its default output.
struct OutputSteps {
  bool keepPartial = false;  // a cut-short picture is converted too, its missing rows white
  int fit = 0;               // the longer side after Rescale 'F'; 0: no rescale
  bool shade = true;
  int depth = 24;
  bool grey = false;
  DitherMethod method = DitherMethod::kNearest;
  BmpSaveOptions save;
};

// The converted bytes when the common variants load the whole picture; empty otherwise.
inline Bytes WholeImageOutput(const Bytes& input, const OutputSteps& steps = {}) {
  RasterImage image;
  LoadReport report;
  if (!image.LoadFromMemory(input.data(), input.size(), report, BmpDialect::kCommonVariants) ||
      (report.outcome != LoadOutcome::kLoaded &&
       !(steps.keepPartial && report.outcome == LoadOutcome::kRowsCutShort))) {
    return {};
  }
  if (steps.fit != 0 && !Rescale(image, 'F', steps.fit)) return {};
  if (steps.shade) ApplyBWShade(image);
  image.ChangeBitDepth(steps.depth);
  if (steps.grey) image.FillGreyPalette();
  Dither(image, steps.method);
  Bytes bytes;
  image.SaveToMemory(bytes, steps.save);
  return bytes;
}

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_BMP2BW_REFERENCES_H
