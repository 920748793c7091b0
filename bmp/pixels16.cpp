// 16-bit pixel words: read through the file's colour masks (5-5-5 when it has none), written as
// 5-6-5 with masks.
#include <cstdint>

#include "bmp/file_stream.h"
#include "bmp/header_fields.h"
#include "bwshade/raster_image.h"

namespace bwshade {
namespace {

struct ChannelMask {
  std::uint16_t mask;
  int shift;
};

// The shift puts the mask's highest bit on bit 4, so a field wider than five bits loses its
// lowest bits and every channel lands in 0..31 before it is scaled by 8.
int ShiftOf(std::uint16_t mask) {
  int shift = 0;
  for (unsigned value = mask; value > 31; value >>= 1) ++shift;
  return shift;
}

std::uint8_t Channel(std::uint16_t word, ChannelMask channel) {
  return static_cast<std::uint8_t>(((word & channel.mask) >> channel.shift) * 8);
}

// Reads a 4-byte mask field of which only the low 16 bits count; a failed read keeps the default.
void ReadMask(std::FILE* file, std::uint16_t& mask) {
  std::uint8_t bytes[2];
  if (ReadChecked(bytes, 2, 1, file)) mask = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  ReadChecked(bytes, 2, 1, file);
}

int FillBytes16(int width) { return (4 - (2 * width) % 4) % 4; }

}  // namespace

void RasterImage::ReadPixels16(std::FILE* file, std::uint32_t compression, std::int64_t gap) {
  std::uint16_t red = 0x7C00, green = 0x03E0, blue = 0x001F;
  if (compression != 0) {
    ReadMask(file, red);
    ReadMask(file, green);
    ReadMask(file, blue);
  }
  SkipForward(file, gap);
  const ChannelMask redMask{red, ShiftOf(red)};
  const ChannelMask greenMask{green, ShiftOf(green)};
  const ChannelMask blueMask{blue, ShiftOf(blue)};
  const int fill = FillBytes16(width);
  bool wordRead = false;
  std::uint16_t word = 0;
  // After the end of the file every pixel repeats the last word read; before the first word
  // arrives the pixels stay white.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t bytes[2];
      if (ReadChecked(bytes, 2, 1, file)) {
        word = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        wordRead = true;
      }
      if (!wordRead) continue;
      Pixel& pixel = columns[x][y];
      pixel.red = Channel(word, redMask);
      pixel.green = Channel(word, greenMask);
      pixel.blue = Channel(word, blueMask);
    }
    std::uint8_t dropped;
    for (int i = 0; i < fill; ++i) ReadChecked(&dropped, 1, 1, file);
  }
}

bool RasterImage::WritePixels16(std::FILE* file) const {
  bool complete = WriteLittleEndian(file, 0xF800, 4);
  complete = WriteLittleEndian(file, 0x07E0, 4) && complete;
  complete = WriteLittleEndian(file, 0x001F, 4) && complete;
  const int fill = FillBytes16(width);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Pixel& pixel = columns[x][y];
      const auto word = static_cast<std::uint32_t>((pixel.red >> 3) << 11 |
                                                   (pixel.green >> 2) << 5 | pixel.blue >> 3);
      complete = WriteLittleEndian(file, word, 2) && complete;
    }
    complete = WriteLittleEndian(file, 0, fill) && complete;
  }
  return complete;
}

}  // namespace bwshade
