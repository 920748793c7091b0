// Loads a BMP into an image and saves it again at its depth: the image module's whole-image
// road, to set against the streaming floor, which reads, shades and writes a few rows at a time.
//
// Usage: load_save_file IN OUT
#include <cstdio>

#include "bwshade/image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: load_save_file IN OUT\n");
    return 2;
  }
  bwshade::RasterImage image;
  return image.LoadFromFile(argv[1]) && image.SaveToFile(argv[2]) ? 0 : 1;
}
