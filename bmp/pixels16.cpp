// 16-bit pixel words: read through the file's colour masks (5-5-5 when it has none), written as
// 5-6-5 with masks. Rows move to and from the file in blocks, like the other depths.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bmp/file_stream.h"
#include "bmp/header_fields.h"
#include "bmp/row_blocks.h"
#include "bmp/row_layout.h"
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

ChannelMask MaskOf(std::uint16_t mask) { return ChannelMask{mask, ShiftOf(mask)}; }

std::uint8_t Channel(std::uint16_t word, ChannelMask channel) {
  return static_cast<std::uint8_t>(((word & channel.mask) >> channel.shift) * 8);
}

struct WordLayout {
  ChannelMask red, green, blue;

  void Store(std::uint16_t word, Pixel& pixel) const {
    pixel.red = Channel(word, red);
    pixel.green = Channel(word, green);
    pixel.blue = Channel(word, blue);
  }
};

std::uint32_t BitsOf(const Pixel& pixel) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &pixel, sizeof pixel);
  return bits;
}

// A word's colour is the OR of what its low and its high byte give: each channel is a masked bit
// field shifted right, and both steps split exactly across the two bytes.
struct WordColours {
  std::uint32_t low[256];
  std::uint32_t high[256];

  explicit WordColours(const WordLayout& layout) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      Pixel fromLow{0, 0, 0, 0};
      Pixel fromHigh{0, 0, 0, 0};
      layout.Store(static_cast<std::uint16_t>(byte), fromLow);
      layout.Store(static_cast<std::uint16_t>(byte << 8), fromHigh);
      low[byte] = BitsOf(fromLow);
      high[byte] = BitsOf(fromHigh);
    }
  }

  // The word's colour with alpha 0, as in a new image.
  void Store(const std::uint8_t* word, Pixel& pixel) const {
    const std::uint32_t bits = low[word[0]] | high[word[1]];
    std::memcpy(&pixel, &bits, sizeof pixel);
  }
};

// Reads a 4-byte mask field of which only the low 16 bits count; a failed read keeps the default.
void ReadMask(std::FILE* file, std::uint16_t& mask) {
  std::uint8_t bytes[2];
  if (ReadChecked(bytes, 2, 1, file)) mask = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  ReadChecked(bytes, 2, 1, file);
}

WordLayout ReadWordLayout(std::FILE* file, std::uint32_t compression) {
  std::uint16_t red = 0x7C00, green = 0x03E0, blue = 0x001F;
  if (compression == kCompressionBitfields) {
    ReadMask(file, red);
    ReadMask(file, green);
    ReadMask(file, blue);
  }
  return WordLayout{MaskOf(red), MaskOf(green), MaskOf(blue)};
}

void PutWord(std::uint8_t* row, int x, std::uint16_t word) {
  row[2 * x] = static_cast<std::uint8_t>(word);
  row[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
}

std::uint16_t WordOf(const Pixel& pixel) {
  return static_cast<std::uint16_t>((pixel.red >> 3) << 11 | (pixel.green >> 2) << 5 |
                                    pixel.blue >> 3);
}

}  // namespace

bool RasterImage::ReadPixels16(std::FILE* file, std::uint32_t compression, std::int64_t gap) {
  const WordLayout layout = ReadWordLayout(file, compression);
  SkipForward(file, gap);
  const std::size_t rowLength = RowLength(16, width);
  const std::unique_ptr<std::uint8_t[]> block = NewRowBlock(rowLength, height);
  if (block == nullptr) return false;
  const WordColours colours(layout);
  const auto decode = [&colours](Pixel& pixel, const std::uint8_t* row, int x) {
    colours.Store(row + 2 * x, pixel);
  };
  const RowCut cut =
      ReadRowBlocks(file, block.get(), rowLength, height,
                    [&](const std::uint8_t* rows, int rowCount, int bottomY) {
                      WalkRowBlock(*this, 0, width, rows, rowLength, rowCount, bottomY, decode);
                    });
  if (cut.y < 0) return true;
  const auto wholeWords =
      static_cast<int>(std::min<std::size_t>(cut.length / 2, static_cast<std::size_t>(width)));
  WalkRowBlock(*this, 0, wholeWords, cut.bytes, rowLength, 1, cut.y, decode);
  // Once the file has ended, every later pixel repeats the last whole word read; a half word
  // is no word. Before the first word arrives the pixels stay white.
  Pixel lastWord = kUnreadPixel;
  if (wholeWords > 0) {
    lastWord = columns[wholeWords - 1][cut.y];
  } else if (cut.y + 1 < height) {
    lastWord = columns[width - 1][cut.y + 1];
  }
  FillFrom(*this, wholeWords, cut.y, lastWord);
  return true;
}

bool RasterImage::WritePixels16(std::FILE* file) const {
  bool complete = WriteLittleEndian(file, 0xF800, 4);
  complete = WriteLittleEndian(file, 0x07E0, 4) && complete;
  complete = WriteLittleEndian(file, 0x001F, 4) && complete;
  const std::size_t rowLength = RowLength(16, width);
  const auto encode = [](const Pixel& pixel, std::uint8_t* row, int x) {
    PutWord(row, x, WordOf(pixel));
  };
  return WriteRowBlocks(file, rowLength, height,
                        [&](std::uint8_t* rows, int rowCount, int bottomY) {
                          WalkRowBlock(*this, 0, width, rows, rowLength, rowCount, bottomY, encode);
                        }) &&
         complete;
}

}  // namespace bwshade
