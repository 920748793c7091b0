// The public row routines: one file row to or from one image row, through the codec's row
// codecs, a chunk of pixels at a time so that nothing is allocated.
#include <algorithm>
#include <cstdint>

#include "bmp/bit_depths.h"
#include "bmp/row_codecs.h"
#include "bwshade/raster_image.h"

namespace bwshade {
namespace {

// A multiple of 8, so that the pixels sharing a byte always fall in one chunk.
constexpr int kChunkPixels = 256;

bool RowFits(int bits, int width, int length) {
  return std::int64_t{bits} * width <= std::int64_t{8} * length;
}

// Calls code(first pixel, pixel count, byte offset) for each chunk of a width-pixel row.
template <typename Code>
void ForEachChunk(int bits, int width, Code code) {
  for (int first = 0; first < width; first += kChunkPixels) {
    code(first, std::min(kChunkPixels, width - first),
         static_cast<std::size_t>(first) * static_cast<std::size_t>(bits) / 8);
  }
}

// The image's colour table as the decoders read it: indices it does not hold read as white.
void IndexColours(const RasterImage& image, int bits, Pixel* colours) {
  for (int index = 0; index < (1 << bits); ++index) colours[index] = image.PaletteEntry(index);
}

template <typename Decode>
bool DecodeInto(RasterImage& image, int bits, const std::uint8_t* row, int length, int y,
                Decode decode) {
  if (row == nullptr || !RowFits(bits, image.Width(), length)) return false;
  // A row beyond the image lands on the nearest one, as PixelAt places it.
  y = std::clamp(y, 0, image.Height() - 1);
  ForEachChunk(bits, image.Width(), [&](int first, int count, std::size_t offset) {
    Pixel pixels[kChunkPixels];
    decode(row + offset, count, pixels, first);
    for (int i = 0; i < count; ++i) image.ColumnPixels(first + i)[y] = pixels[i];
  });
  return true;
}

template <typename Encode>
bool EncodeFrom(const RasterImage& image, int bits, std::uint8_t* row, int length, int y,
                Encode encode) {
  if (row == nullptr || !RowFits(bits, image.Width(), length)) return false;
  y = std::clamp(y, 0, image.Height() - 1);
  ForEachChunk(bits, image.Width(), [&](int first, int count, std::size_t offset) {
    Pixel pixels[kChunkPixels];
    for (int i = 0; i < count; ++i) pixels[i] = image.ColumnPixels(first + i)[y];
    encode(pixels, count, row + offset);
  });
  return true;
}

template <int kBits>
bool DecodeIndexed(RasterImage& image, const std::uint8_t* row, int length, int y) {
  Pixel colours[1 << kBits];
  IndexColours(image, kBits, colours);
  return DecodeInto(image, kBits, row, length, y,
                    [&colours](const std::uint8_t* bytes, int count, Pixel* pixels, int) {
                      DecodeIndexedRow(kBits, bytes, count, colours, pixels);
                    });
}

template <int kBits>
bool EncodeIndexed(const RasterImage& image, const Pixel* table, int entries, std::uint8_t* row,
                   int length, int y) {
  return EncodeFrom(image, kBits, row, length, y,
                    [table, entries](const Pixel* pixels, int count, std::uint8_t* bytes) {
                      EncodeIndexedRow(kBits, pixels, count, table, entries, bytes);
                    });
}

}  // namespace

bool RasterImage::DecodeRow1(const std::uint8_t* row, int length, int y) {
  return DecodeIndexed<1>(*this, row, length, y);
}
bool RasterImage::DecodeRow4(const std::uint8_t* row, int length, int y) {
  return DecodeIndexed<4>(*this, row, length, y);
}
bool RasterImage::DecodeRow8(const std::uint8_t* row, int length, int y) {
  return DecodeIndexed<8>(*this, row, length, y);
}

bool RasterImage::DecodeRow24(const std::uint8_t* row, int length, int y) {
  // Alpha keeps the value it had: a 24-bit row holds none.
  return DecodeInto(*this, 24, row, length, y,
                    [this, y](const std::uint8_t* bytes, int count, Pixel* pixels, int first) {
                      DecodeBytes24Row(bytes, count, pixels);
                      for (int i = 0; i < count; ++i) pixels[i].alpha = PixelAt(first + i, y).alpha;
                    });
}

bool RasterImage::DecodeRow32(const std::uint8_t* row, int length, int y) {
  return DecodeInto(*this, 32, row, length, y,
                    [](const std::uint8_t* bytes, int count, Pixel* pixels, int) {
                      DecodeBytes32Row(bytes, count, pixels);
                    });
}

bool RasterImage::EncodeRow1(std::uint8_t* row, int length, int y) const {
  return EncodeIndexed<1>(*this, palette, HeldTableEntries(palette, bitDepth), row, length, y);
}
bool RasterImage::EncodeRow4(std::uint8_t* row, int length, int y) const {
  return EncodeIndexed<4>(*this, palette, HeldTableEntries(palette, bitDepth), row, length, y);
}
bool RasterImage::EncodeRow8(std::uint8_t* row, int length, int y) const {
  return EncodeIndexed<8>(*this, palette, HeldTableEntries(palette, bitDepth), row, length, y);
}
bool RasterImage::EncodeRow24(std::uint8_t* row, int length, int y) const {
  return EncodeFrom(*this, 24, row, length, y, EncodeBytes24Row);
}
bool RasterImage::EncodeRow32(std::uint8_t* row, int length, int y) const {
  return EncodeFrom(*this, 32, row, length, y, EncodeBytes32Row);
}

}  // namespace bwshade
