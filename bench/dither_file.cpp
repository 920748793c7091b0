// Loads a BMP, dithers it to DEPTH bits (1, 4 or 8) with the standard table, or the grey ramp
// with --grey, and saves it: the whole-process counterpart of Pillow's convert("1") and
// quantize(dither=FLOYDSTEINBERG), and the program that makes the README's dithered pictures.
//
// Usage: dither_file IN OUT DEPTH nearest|fs|atkinson|bayer [--grey]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bwshade/image.h"

namespace {

bool MethodNamed(const char* name, bwshade::DitherMethod& method) {
  struct Named {
    const char* name;
    bwshade::DitherMethod method;
  };
  static const Named kNames[] = {{"nearest", bwshade::DitherMethod::kNearest},
                                 {"fs", bwshade::DitherMethod::kFloydSteinberg},
                                 {"atkinson", bwshade::DitherMethod::kAtkinson},
                                 {"bayer", bwshade::DitherMethod::kBayer8}};
  for (const Named& named : kNames) {
    if (std::strcmp(name, named.name) == 0) {
      method = named.method;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bwshade::DitherMethod method{};
  const bool grey = argc == 6 && std::strcmp(argv[5], "--grey") == 0;
  if ((argc != 5 && !grey) || !MethodNamed(argv[4], method)) {
    std::fprintf(stderr, "usage: dither_file IN OUT DEPTH nearest|fs|atkinson|bayer [--grey]\n");
    return 2;
  }
  bwshade::RasterImage image;
  const bool dithered = image.LoadFromFile(argv[1]) && image.ChangeBitDepth(std::atoi(argv[3])) &&
                        (!grey || image.FillGreyPalette()) && bwshade::Dither(image, method) &&
                        image.SaveToFile(argv[2]);
  return dithered ? 0 : 1;
}
