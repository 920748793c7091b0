// Which family an info header belongs to, by its size, and the compression values: the families
// give some of them meanings of their own (3 and 4 are Huffman 1-D and RLE24 to OS/2 2.x, bit
// fields and JPEG to Windows).
#ifndef BWSHADE_BMP_HEADER_KINDS_H
#define BWSHADE_BMP_HEADER_KINDS_H

#include <cstdint>

namespace bwshade {

constexpr std::uint32_t kOs2CoreHeaderBytes = 12;
constexpr std::uint32_t kLongestOs2HeaderBytes = 64;
constexpr std::uint32_t kLongestHeaderBytes = 124;

// biCompression, every value a load names.
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;  // OS/2 2.x: Huffman 1-D
constexpr std::uint32_t kCompressionJpeg = 4;       // OS/2 2.x: RLE24
constexpr std::uint32_t kCompressionRle24 = kCompressionJpeg;
constexpr std::uint32_t kCompressionHuffman = kCompressionBitfields;
constexpr std::uint32_t kCompressionPng = 5;
constexpr std::uint32_t kCompressionAlphaBitfields = 6;  // Windows CE: four masks
constexpr std::uint32_t kCompressionCmyk = 11;
constexpr std::uint32_t kCompressionCmykRle8 = 12;
constexpr std::uint32_t kCompressionCmykRle4 = 13;

enum class HeaderKind { kOs2Core, kOs2V2, kWindows, kUnknown };

// 40 bytes is BITMAPINFOHEADER and OS/2 2.x alike; their fields agree, so it is read as Windows.
inline HeaderKind KindOf(std::uint32_t headerSize) {
  switch (headerSize) {
    case kOs2CoreHeaderBytes:
      return HeaderKind::kOs2Core;
    case 40:
    case 52:
    case 56:
    case 108:
    case kLongestHeaderBytes:
      return HeaderKind::kWindows;
    default:
      return headerSize >= 16 && headerSize <= kLongestOs2HeaderBytes ? HeaderKind::kOs2V2
                                                                      : HeaderKind::kUnknown;
  }
}

}  // namespace bwshade

#endif  // BWSHADE_BMP_HEADER_KINDS_H
