// What bmp2bw's outputs are compared with: the export's bytes, and the whole-image path's (load
// with the common variants, shade, save at 24 bits, or the module's steps for an output choice).
#ifndef BWSHADE_TESTS_BMP2BW_REFERENCES_H
#define BWSHADE_TESTS_BMP2BW_REFERENCES_H

#include <string>
#include <vector>

#include "bwshade/bwshade.h"
#include "bwshade/dither.h"
#include "bwshade/fit.h"
#include "bwshade/load_report.h"
#include "bwshade/picture_pipeline.h"
#include "bwshade/raster_image.h"
#include "bwshade/resample.h"
#include "bwshade/rotate.h"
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

// The geometry step on a whole image: Rotate, then Resample to the longer side or FitToBox.
inline bool ApplyGeometry(RasterImage& image, const PictureGeometry& geometry) {
  const PictureSize size = GeometrySize(geometry, image.Width(), image.Height());
  if (!Rotate(image, geometry.quarterTurns)) return false;
  FitOptions options;
  options.filter = geometry.filter;
  options.background = geometry.background;
  options.crop = geometry.fit == PictureFit::kCrop;
  switch (geometry.fit) {
    case PictureFit::kLongerSide:
      return Resample(image, size.width, size.height, geometry.filter);
    case PictureFit::kPad:
    case PictureFit::kCrop:
      return FitToBox(image, geometry.width, geometry.height, options);
    default:
      return true;
  }
}

// The module's steps for one of bmp2bw's output forms; the defaults are its default output.
struct OutputSteps {
  bool keepPartial = false;  // a cut-short picture is converted too, its missing rows white
  PictureGeometry geometry;  // Rotate, then Resample or FitToBox
  bool shade = true;
  int depth = 24;
  bool grey = false;
  std::vector<Pixel> palette;  // the caller's colours, when not empty
  DitherMethod method = DitherMethod::kNearest;
  double gamma = 1.0;
  bool linear = false;
  BmpSaveOptions save;
  bool opaqueWithoutAlpha = false;  // save.opaque when the input holds no alpha mask
};

// Whether a file's pixels are read with alpha: 32-bit bit fields whose alpha mask (behind a
// header that holds it, or the fourth mask after a 40-byte one; either way at byte 66) is not 0.
// 16-bit pixels are read without alpha.
inline bool HoldsAlphaMask(const Bytes& input) {
  if (input.size() < 70) return false;
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(input[at] | input[at + 1] << 8 | input[at + 2] << 16 |
                                      static_cast<std::uint32_t>(input[at + 3]) << 24);
  };
  const std::uint32_t compression = word(30);
  const bool alphaMasked = compression == 6 || (compression == 3 && word(14) >= 56);
  const bool thirtyTwoBits = (input[28] | input[29] << 8) == 32;
  return thirtyTwoBits && alphaMasked && word(66) != 0;
}

// The converted bytes when the common variants load the whole picture; empty otherwise.
inline Bytes WholeImageOutput(const Bytes& input, const OutputSteps& steps = {}) {
  RasterImage image;
  LoadReport report;
  if (!image.LoadFromMemory(input.data(), input.size(), report, BmpDialect::kCommonVariants) ||
      (report.outcome != LoadOutcome::kLoaded &&
       !(steps.keepPartial && report.outcome == LoadOutcome::kRowsCutShort))) {
    return {};
  }
  if (!ApplyGeometry(image, steps.geometry)) return {};
  if (steps.shade) ApplyBWShade(image);
  // 2-bit files are saved from a 4-bit image of entries 0 to 3.
  BmpSaveOptions save = steps.save;
  save.twoBit = steps.depth == 2;
  save.opaque = steps.opaqueWithoutAlpha && !HoldsAlphaMask(input);
  image.ChangeBitDepth(save.twoBit ? 4 : steps.depth);
  if (steps.grey) image.FillGreyPalette();
  const Pixel fourGreys[4] = {
      {0, 0, 0, 0}, {85, 85, 85, 0}, {170, 170, 170, 0}, {255, 255, 255, 0}};
  if (save.twoBit && steps.palette.empty()) image.SetPalette(fourGreys, 4);
  if (!steps.palette.empty()) {
    image.SetPalette(steps.palette.data(), static_cast<int>(steps.palette.size()));
  }
  Dither(image, DitherOptions{steps.method, steps.gamma, steps.linear});
  Bytes bytes;
  image.SaveToMemory(bytes, save);
  return bytes;
}

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_BMP2BW_REFERENCES_H
