// Loads a BMP, rescales it to half size with bwshade::Rescale and saves it: the whole-process
// counterpart of ImageMagick's `convert IN -resize 50% OUT`.
//
// Usage: rescale_file IN OUT
#include <cstdio>

#include "bwshade/image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rescale_file IN OUT\n");
    return 2;
  }
  bwshade::RasterImage image;
  if (!image.LoadFromFile(argv[1]) || !bwshade::Rescale(image, 'P', 50) ||
      !image.SaveToFile(argv[2])) {
    std::fprintf(stderr, "rescale_file: %s could not be rescaled into %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
