// Which family an info header belongs to, by its size: the families give some compression values
// meanings of their own (3 and 4 are Huffman 1-D and RLE24 to OS/2 2.x, bit fields and JPEG to
// Windows).
#ifndef BWSHADE_BMP_HEADER_KINDS_H
#define BWSHADE_BMP_HEADER_KINDS_H

#include <cstdint>

namespace bwshade {

constexpr std::uint32_t kOs2CoreHeaderBytes = 12;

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
    case 124:
      return HeaderKind::kWindows;
    default:
      return headerSize >= 16 && headerSize <= 64 ? HeaderKind::kOs2V2 : HeaderKind::kUnknown;
  }
}

}  // namespace bwshade

#endif  // BWSHADE_BMP_HEADER_KINDS_H
