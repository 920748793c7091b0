// 16-bit pixel words: read through the file's colour masks (5-5-5 when it has none), written as
// 5-6-5 with masks. Rows move to and from the file whole, like the other depths.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "bmp/file_stream.h"
#include "bmp/header_fields.h"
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

// Reads a 4-byte mask field of which only the low 16 bits count; a failed read keeps the default.
void ReadMask(std::FILE* file, std::uint16_t& mask) {
  std::uint8_t bytes[2];
  if (ReadChecked(bytes, 2, 1, file)) mask = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  ReadChecked(bytes, 2, 1, file);
}

WordLayout ReadWordLayout(std::FILE* file, std::uint32_t compression) {
  std::uint16_t red = 0x7C00, green = 0x03E0, blue = 0x001F;
  if (compression != 0) {
    ReadMask(file, red);
    ReadMask(file, green);
    ReadMask(file, blue);
  }
  return WordLayout{MaskOf(red), MaskOf(green), MaskOf(blue)};
}

std::uint16_t WordAt(const std::uint8_t* row, int x) {
  return static_cast<std::uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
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
  std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[rowLength]);
  if (row == nullptr) return false;
  // Once the file has ended, every later pixel repeats the last whole word read; a half word
  // is no word. Before the first word arrives the pixels stay white.
  bool ended = false;
  bool wordRead = false;
  std::uint16_t word = 0;
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t got = ended ? 0 : std::fread(row.get(), 1, rowLength, file);
    ended = got < rowLength;
    const auto wholeWords =
        static_cast<int>(std::min<std::size_t>(got / 2, static_cast<std::size_t>(width)));
    for (int x = 0; x < width; ++x) {
      if (x < wholeWords) {
        word = WordAt(row.get(), x);
        wordRead = true;
      }
      if (wordRead) layout.Store(word, columns[x][y]);
    }
  }
  return true;
}

bool RasterImage::WritePixels16(std::FILE* file) const {
  bool complete = WriteLittleEndian(file, 0xF800, 4);
  complete = WriteLittleEndian(file, 0x07E0, 4) && complete;
  complete = WriteLittleEndian(file, 0x001F, 4) && complete;
  const std::size_t rowLength = RowLength(16, width);
  // Zeroed once: only the words are rewritten, so the row fill reaches the file as zero bytes.
  std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[rowLength]());
  if (row == nullptr) return false;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      PutWord(row.get(), x, WordOf(columns[x][y]));
    }
    if (std::fwrite(row.get(), 1, rowLength, file) < rowLength) return false;
  }
  return complete;
}

}  // namespace bwshade
