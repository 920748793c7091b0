// Loads a BMP and saves it at 8 bits, every pixel as its nearest colour-table entry: the
// whole-process counterpart of Pillow's quantize(palette=..., dither=NONE). The table is the
// standard one, or with "random" 256 seeded entries that pillow_peer.py draws alike.
//
// Usage: palette_save IN OUT [random]
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bwshade/image.h"

namespace {

// Red, green and blue from the top three bytes of each step of a 32-bit linear congruential
// generator seeded with 1.
void InstallRandomTable(bwshade::RasterImage& image) {
  std::uint32_t state = 1;
  for (int i = 0; i < 256; ++i) {
    state = state * 1664525u + 1013904223u;
    image.SetPaletteEntry(i, bwshade::Pixel{static_cast<std::uint8_t>(state >> 8),
                                            static_cast<std::uint8_t>(state >> 16),
                                            static_cast<std::uint8_t>(state >> 24), 0});
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool random = argc == 4 && std::strcmp(argv[3], "random") == 0;
  if (argc != 3 && !random) {
    std::fprintf(stderr, "usage: palette_save IN OUT [random]\n");
    return 2;
  }
  bwshade::RasterImage image;
  if (!image.LoadFromFile(argv[1]) || !image.ChangeBitDepth(8)) return 1;
  if (random) InstallRandomTable(image);
  return image.SaveToFile(argv[2]) ? 0 : 1;
}
