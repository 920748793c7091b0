/*
 * Assembles BMP files as bytes, low byte first whatever the host's byte order. BuildBmp appends
 * the 14-byte file header, the 40-byte info header, afterHeader and the pixels; each append lands
 * at the current end, so the order of the calls is the file layout. Put32, Get16 and Get32 instead
 * work at absolute offsets in bytes that already exist.
 */
#include "support/bmp_builder.h"

namespace bwshade::test {

void Append16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Append32(Bytes& bytes, std::uint32_t value) {
  Append16(bytes, value & 0xFFFF);
  Append16(bytes, value >> 16);
}

void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  // The bounds check of at() applies to each byte, so an offset too near the end throws after the
  // bytes that still fit were overwritten.
  for (std::size_t i = 0; i < 4; ++i)
    bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Get32(const Bytes& bytes, std::size_t offset) {
  // The high half is widened before the shift; as a promoted signed int, a value of 0x8000 or more
  // would not fit after moving up 16 bits.
  return Get16(bytes, offset) | static_cast<std::uint32_t>(Get16(bytes, offset + 2)) << 16;
}

std::uint16_t Get16(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

void AppendQuad(Bytes& bytes, std::uint8_t blue, std::uint8_t green, std::uint8_t red,
                std::uint8_t alpha) {
  bytes.insert(bytes.end(), {blue, green, red, alpha});
}

std::array<int, 4> PixelBytes(const Pixel& pixel) {
  return {pixel.blue, pixel.green, pixel.red, pixel.alpha};
}

Bytes BuildBmp(const BmpFields& fields) {
  // A 64-byte colour table gives 54 + 64 = 118. A bfOffBits of 0 or more is written as given and
  // moves no data.
  const auto offBits = fields.bfOffBits >= 0
                           ? static_cast<std::uint32_t>(fields.bfOffBits)
                           : static_cast<std::uint32_t>(54 + fields.afterHeader.size());
  const auto size =
      static_cast<std::uint32_t>(54 + fields.afterHeader.size() + fields.pixels.size());
  Bytes bytes;
  Append16(bytes, fields.bfType);
  Append32(bytes, size);
  Append32(bytes, 0);  // both reserved fields
  Append32(bytes, offBits);
  // biSize is only written, not obeyed: 40 bytes of info header follow whatever it says, and a
  // longer header takes its extra bytes from afterHeader.
  Append32(bytes, fields.biSize);
  Append32(bytes, static_cast<std::uint32_t>(fields.biWidth));
  Append32(bytes, static_cast<std::uint32_t>(fields.biHeight));
  Append16(bytes, fields.biPlanes);
  Append16(bytes, fields.biBitCount);
  Append32(bytes, fields.biCompression);
  Append32(bytes, static_cast<std::uint32_t>(fields.pixels.size()));
  Append32(bytes, static_cast<std::uint32_t>(fields.biXPelsPerMeter));
  Append32(bytes, static_cast<std::uint32_t>(fields.biYPelsPerMeter));
  Append32(bytes, 0);  // biClrUsed
  Append32(bytes, 0);  // biClrImportant
  bytes.insert(bytes.end(), fields.afterHeader.begin(), fields.afterHeader.end());
  bytes.insert(bytes.end(), fields.pixels.begin(), fields.pixels.end());
  return bytes;
}

}  // namespace bwshade::test
