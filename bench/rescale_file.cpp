// Loads a BMP, rescales it with bwshade::Rescale and saves it: the whole-process counterpart of
// Pillow's resize(..., BILINEAR) and ImageMagick's `convert IN -resize 50% OUT`.
//
// Usage: rescale_file IN OUT [MODE N [THREADS]]   (default: P 50, half size, no thread)
#include <cstdio>
#include <cstdlib>

#include "bwshade/image.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: rescale_file IN OUT [MODE N [THREADS]]\n");
    return 2;
  }
  const char mode = argc >= 5 ? argv[3][0] : 'P';
  const int n = argc >= 5 ? std::atoi(argv[4]) : 50;
  const int threads = argc == 6 ? std::atoi(argv[5]) : 1;
  bwshade::RasterImage image;
  const bool saved = image.LoadFromFile(argv[1]) && bwshade::Rescale(image, mode, n, threads) &&
                     image.SaveToFile(argv[2]);
  return saved ? 0 : 1;
}
