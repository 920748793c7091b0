// Loads a BMP and saves it at 8 bits with the standard colour table, every pixel as its nearest
// entry: the whole-process counterpart of Pillow's quantize(palette=..., dither=NONE).
//
// Usage: palette_save IN OUT
#include <cstdio>

#include "bwshade/image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: palette_save IN OUT\n");
    return 2;
  }
  bwshade::RasterImage image;
  const bool saved =
      image.LoadFromFile(argv[1]) && image.ChangeBitDepth(8) && image.SaveToFile(argv[2]);
  return saved ? 0 : 1;
}
