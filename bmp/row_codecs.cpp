#include "bmp/row_codecs.h"

#include <algorithm>
#include <cstring>

#include "bmp/nearest_colour_search.h"
#include "bmp/size_arithmetic.h"

// 24-bit pixels are moved as words with blue in the low byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the row codecs assume little-endian words"
#endif

namespace bwshade {
namespace {

// The shift puts a 16-bit mask's highest bit on bit 4, so a field wider than five bits loses its
// lowest bits and every channel lands in 0..31 before it is scaled by 8.
int ShiftOf16(std::uint16_t mask) {
  int shift = 0;
  for (unsigned value = mask; value > 31; value >>= 1) ++shift;
  return shift;
}

std::uint8_t Channel16(unsigned word, std::uint16_t mask) {
  return static_cast<std::uint8_t>(((word & mask) >> ShiftOf16(mask)) * 8);
}

std::uint32_t WordColourBits(unsigned word, std::uint16_t red, std::uint16_t green,
                             std::uint16_t blue) {
  const Pixel pixel{Channel16(word, blue), Channel16(word, green), Channel16(word, red), 0};
  std::uint32_t bits = 0;
  std::memcpy(&bits, &pixel, sizeof pixel);
  return bits;
}

template <int kBits>
constexpr int kPixelsPerByte = 8 / kBits;

// The index of a byte's k-th pixel, the first in its highest bits.
template <int kBits>
unsigned IndexIn(unsigned byte, int k) {
  return (byte >> (kPixelsPerByte<kBits> - 1 - k) * kBits) & ((1u << kBits) - 1);
}

// Rows are taken a whole byte at a time, with shifts the compiler knows, and the last byte's
// pixels after: no pixel pays for finding its byte and its place in it.
template <int kBits, typename ByteCode>
void ForEachByte(int width, ByteCode code) {
  constexpr int kPerByte = kPixelsPerByte<kBits>;
  const int wholeBytes = width / kPerByte;
  for (int b = 0; b < wholeBytes; ++b) code(b, kPerByte);
  if (width % kPerByte != 0) code(wholeBytes, width % kPerByte);
}

template <int kBits>
void DecodeIndexed(const std::uint8_t* bytes, int width, const Pixel* colours, Pixel* pixels) {
  ForEachByte<kBits>(width, [&](int b, int count) {
    Pixel* run = pixels + b * kPixelsPerByte<kBits>;
    for (int k = 0; k < count; ++k) run[k] = colours[IndexIn<kBits>(bytes[b], k)];
  });
}

// Two colours make only 16 runs of four pixels: a row of them is copied a half byte at a time.
void DecodeTwoColourRow(const std::uint8_t* bytes, int width, const Pixel* colours, Pixel* pixels) {
  Pixel runs[16][4];
  for (unsigned nibble = 0; nibble < 16; ++nibble) {
    for (int k = 0; k < 4; ++k) runs[nibble][k] = colours[(nibble >> (3 - k)) & 1];
  }
  const int wholeBytes = width / 8;
  for (int b = 0; b < wholeBytes; ++b, pixels += 8) {
    std::memcpy(pixels, runs[bytes[b] >> 4], sizeof runs[0]);
    std::memcpy(pixels + 4, runs[bytes[b] & 15], sizeof runs[0]);
  }
  DecodeIndexed<1>(bytes + wholeBytes, width % 8, colours, pixels);
}

// Places indexOf(x) for each of width pixels. Indices are summed by place weight and cut to 8
// bits, so an index wider than the depth (a deeper table under a shallower encoder) spills into
// its neighbours' bits.
template <int kBits, typename IndexOf>
void PlaceIndices(int width, std::uint8_t* bytes, IndexOf indexOf) {
  ForEachByte<kBits>(width, [&](int b, int count) {
    const int first = b * kPixelsPerByte<kBits>;
    unsigned byte = 0;
    for (int k = 0; k < count; ++k) {
      byte += unsigned{indexOf(first + k)} << (kPixelsPerByte<kBits> - 1 - k) * kBits;
    }
    bytes[b] = static_cast<std::uint8_t>(byte);
  });
}

// The pixels go through the search a stretch at a time, each in one call, whose loop takes the
// processor's vector search in; a stretch fills whole bytes.
template <int kBits>
void EncodeIndexed(const Pixel* pixels, int width, NearestColourSearch& search,
                   std::uint8_t* bytes) {
  constexpr int kStretch = 256;
  static_assert(kStretch % kPixelsPerByte<kBits> == 0, "a stretch fills whole bytes");
  std::uint8_t indices[kStretch];
  for (int first = 0; first < width; first += kStretch) {
    const int count = std::min(kStretch, width - first);
    search.FindEach(pixels + first, count, indices);
    PlaceIndices<kBits>(count, bytes + first / kPixelsPerByte<kBits>,
                        [&indices](int x) { return indices[x]; });
  }
}

// Words of 5 red, kGreenBits green and 5 blue bits, each channel's top bits.
template <int kGreenBits>
void EncodeWords(const Pixel* pixels, int width, std::uint8_t* bytes) {
  for (int x = 0; x < width; ++x, bytes += 2) {
    const Pixel& pixel = pixels[x];
    const auto word =
        static_cast<unsigned>((pixel.red >> 3) << (5 + kGreenBits) |
                              (pixel.green >> (8 - kGreenBits)) << 5 | pixel.blue >> 3);
    bytes[0] = static_cast<std::uint8_t>(word);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
  }
}

}  // namespace

void BuildWordColours(std::uint16_t red, std::uint16_t green, std::uint16_t blue,
                      WordColours& colours) {
  // Each channel is a masked bit field shifted right, and both steps split exactly across the
  // word's two bytes.
  for (unsigned byte = 0; byte < 256; ++byte) {
    colours.low[byte] = WordColourBits(byte, red, green, blue);
    colours.high[byte] = WordColourBits(byte << 8, red, green, blue);
  }
}

void DecodeIndexedRow(int bits, const std::uint8_t* bytes, int width, const Pixel* colours,
                      Pixel* pixels) {
  switch (bits) {
    case 1:
      return DecodeTwoColourRow(bytes, width, colours, pixels);
    case 2:
      return DecodeIndexed<2>(bytes, width, colours, pixels);
    case 4:
      return DecodeIndexed<4>(bytes, width, colours, pixels);
    default:
      return DecodeIndexed<8>(bytes, width, colours, pixels);
  }
}

void DecodeWords16Row(const std::uint8_t* bytes, int width, const WordColours& colours,
                      Pixel* pixels) {
  for (int x = 0; x < width; ++x, bytes += 2) {
    const std::uint32_t bits = colours.low[bytes[0]] | colours.high[bytes[1]];
    std::memcpy(&pixels[x], &bits, sizeof bits);
  }
}

// Each pixel moves as one 4-byte word, the byte beyond its three masked off or overwritten by
// the next pixel; only the last pixel moves byte by byte, so nothing beyond the row is touched.
void DecodeBytes24Row(const std::uint8_t* bytes, int width, Pixel* pixels) {
  for (int x = 0; x < width - 1; ++x) {
    std::uint32_t word;
    std::memcpy(&word, bytes + 3 * x, sizeof word);
    word &= 0xFFFFFF;
    std::memcpy(pixels + x, &word, sizeof word);
  }
  const std::uint8_t* last = bytes + 3 * (width - 1);
  pixels[width - 1] = Pixel{last[0], last[1], last[2], 0};
}

void DecodeBytes32Row(const std::uint8_t* bytes, int width, Pixel* pixels) {
  std::memcpy(pixels, bytes, RowsLength(sizeof(Pixel), width));
}

void EncodeIndexedRow(int bits, const Pixel* pixels, int width, const Pixel* table, int count,
                      std::uint8_t* bytes) {
  NearestColourSearch& search = NearestColourSearch::ForTable(table, count);
  switch (bits) {
    case 1:
      return EncodeIndexed<1>(pixels, width, search, bytes);
    case 2:
      return EncodeIndexed<2>(pixels, width, search, bytes);
    case 4:
      return EncodeIndexed<4>(pixels, width, search, bytes);
    default:
      return search.FindEach(pixels, width, bytes);
  }
}

void PackIndexRow(int bits, const std::uint8_t* indices, int width, std::uint8_t* bytes) {
  const auto indexOf = [indices](int x) { return indices[x]; };
  switch (bits) {
    case 1:
      return PlaceIndices<1>(width, bytes, indexOf);
    case 2:
      return PlaceIndices<2>(width, bytes, indexOf);
    case 4:
      return PlaceIndices<4>(width, bytes, indexOf);
    default:
      std::memcpy(bytes, indices, static_cast<std::size_t>(width));
  }
}

void EncodeWords16Row(const Pixel* pixels, int width, std::uint8_t* bytes) {
  EncodeWords<6>(pixels, width, bytes);
}

void EncodeWords555Row(const Pixel* pixels, int width, std::uint8_t* bytes) {
  EncodeWords<5>(pixels, width, bytes);
}

void EncodeBytes24Row(const Pixel* pixels, int width, std::uint8_t* bytes) {
  for (int x = 0; x < width - 1; ++x) std::memcpy(bytes + 3 * x, pixels + x, sizeof(Pixel));
  std::memcpy(bytes + 3 * (width - 1), pixels + width - 1, 3);
}

void EncodeBytes32Row(const Pixel* pixels, int width, std::uint8_t* bytes) {
  std::memcpy(bytes, pixels, RowsLength(sizeof(Pixel), width));
}

void MakeRowOpaque(std::uint8_t* bytes, int width) {
  for (int x = 0; x < width; ++x) bytes[4 * static_cast<std::size_t>(x) + 3] = 255;
}

}  // namespace bwshade
