// Byte-level BMP fixtures: every header field settable, so a test can build exactly the file
// whose handling it examines, damaged ones included.
#ifndef BWSHADE_TESTS_SUPPORT_BMP_BUILDER_H
#define BWSHADE_TESTS_SUPPORT_BMP_BUILDER_H

#include <array>
#include <cstdint>

#include "bwshade/pixel.h"
#include "support/test_files.h"

namespace bwshade::test {

struct BmpFields {
  std::uint16_t bfType = 19778;
  std::int64_t bfOffBits = -1;  // -1: 54 + the size of `afterHeader`
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 1;
  std::int32_t biHeight = 1;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 24;
  std::uint32_t biCompression = 0;
  std::int32_t biXPelsPerMeter = 2835;
  std::int32_t biYPelsPerMeter = 2835;
  Bytes afterHeader;  // colour table, masks or extra header bytes, placed at offset 54
  Bytes pixels;       // the pixel array, placed right after afterHeader
};

// The complete file: headers, afterHeader, pixels. bfSize and biSizeImage state its real sizes.
Bytes BuildBmp(const BmpFields& fields);

// Little-endian appenders and an overwrite at an offset, for hand-made tables and damage.
void Append16(Bytes& bytes, std::uint32_t value);
void Append32(Bytes& bytes, std::uint32_t value);
void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value);
std::uint32_t Get32(const Bytes& bytes, std::size_t offset);
std::uint16_t Get16(const Bytes& bytes, std::size_t offset);

// A colour-table entry or pixel in file order: blue, green, red, then alpha or reserved.
void AppendQuad(Bytes& bytes, std::uint8_t blue, std::uint8_t green, std::uint8_t red,
                std::uint8_t alpha = 0);

// A pixel's bytes in memory order (blue, green, red, alpha), in a form tests compare and print.
std::array<int, 4> PixelBytes(const Pixel& pixel);

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_SUPPORT_BMP_BUILDER_H
