// Loads a BMP, dithers it to DEPTH bits (1, 4 or 8) with the standard table, the grey ramp
// (--grey) or a list of colours (--palette RRGGBB,RRGGBB,...), with gamma and in linear light if
// asked, and saves it: the whole-process counterpart of Pillow's convert("1") and
// quantize(dither=FLOYDSTEINBERG), and the program that makes the README's dithered pictures and
// the quality measurements' outputs.
//
// Usage: dither_file IN OUT DEPTH METHOD [--grey] [--palette LIST] [--gamma G] [--linear]
//   METHOD: nearest, fs, atkinson, bayer, nearest-luma, jarvis, stucki, burkes, sierra, sierra2,
//   sierra-lite or blue-noise
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/dither_method_names.h"
#include "bwshade/image.h"
#include "tools/palette_colours.h"

namespace {

struct Steps {
  bwshade::DitherOptions dither;
  bool grey = false;
  std::vector<bwshade::Pixel> palette;
};

bool ParseSteps(int argc, char** argv, Steps& steps) {
  if (argc < 5 || !bench::MethodNamed(argv[4], steps.dither.method)) return false;
  for (int i = 5; i < argc; ++i) {
    const std::string word = argv[i];
    std::string complaint;
    if (word == "--grey") {
      steps.grey = true;
    } else if (word == "--linear") {
      steps.dither.linear = true;
    } else if (word == "--gamma" && i + 1 < argc) {
      steps.dither.gamma = std::atof(argv[++i]);
    } else if (word == "--palette" && i + 1 < argc) {
      if (!bmp2bw::ParsePaletteList(argv[++i], steps.palette, complaint)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Steps steps;
  if (!ParseSteps(argc, argv, steps)) {
    std::fprintf(stderr,
                 "usage: dither_file IN OUT DEPTH METHOD [--grey] [--palette LIST] [--gamma G] "
                 "[--linear]\n");
    return 2;
  }
  bwshade::RasterImage image;
  const bool dithered =
      image.LoadFromFile(argv[1]) && image.ChangeBitDepth(std::atoi(argv[3])) &&
      (!steps.grey || image.FillGreyPalette()) &&
      (steps.palette.empty() ||
       image.SetPalette(steps.palette.data(), static_cast<int>(steps.palette.size()))) &&
      bwshade::Dither(image, steps.dither) && image.SaveToFile(argv[2]);
  return dithered ? 0 : 1;
}
