// Rows of 24 and 32 bits per pixel: blue, green, red and, at 32 bits, alpha, byte for byte.
#include <cstdint>

#include "bwshade/raster_image.h"

namespace bwshade {
namespace {

// Counts pixel bytes only, so a longer row with fill passes: 5 pixels at 3 bytes need 15, and a
// length of 16 fits. The product is taken in 64 bits because a large width could overflow int.
bool Fits(int bytesPerPixel, int width, int length) {
  return std::int64_t{bytesPerPixel} * width <= length;
}

}  // namespace

bool RasterImage::DecodeRow24(const std::uint8_t* row, int length, int y) {
  if (!Fits(3, width, length)) return false;
  for (int x = 0; x < width; ++x, row += 3) {
    Pixel& pixel = columns[x][y];
    // Alpha is not assigned, so the pixel keeps the one it had.
    pixel.blue = row[0];
    pixel.green = row[1];
    pixel.red = row[2];
  }
  return true;
}

bool RasterImage::DecodeRow32(const std::uint8_t* row, int length, int y) {
  if (!Fits(4, width, length)) return false;
  // The braces rely on Pixel declaring blue, green, red, alpha in that order.
  for (int x = 0; x < width; ++x, row += 4) columns[x][y] = Pixel{row[0], row[1], row[2], row[3]};
  return true;
}

bool RasterImage::EncodeRow24(std::uint8_t* row, int length, int y) const {
  // Refuses before the first byte is written; y is not checked here.
  if (!Fits(3, width, length)) return false;
  for (int x = 0; x < width; ++x, row += 3) {
    const Pixel& pixel = columns[x][y];
    row[0] = pixel.blue;
    row[1] = pixel.green;
    row[2] = pixel.red;
  }
  return true;
}

bool RasterImage::EncodeRow32(std::uint8_t* row, int length, int y) const {
  if (!Fits(4, width, length)) return false;
  for (int x = 0; x < width; ++x, row += 4) {
    const Pixel& pixel = columns[x][y];
    row[0] = pixel.blue;
    row[1] = pixel.green;
    row[2] = pixel.red;
    row[3] = pixel.alpha;
  }
  return true;
}

}  // namespace bwshade
