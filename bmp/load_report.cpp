#include "bwshade/load_report.h"

#include <cstring>

#include "bmp/header_kinds.h"

namespace bwshade {

std::string CompressionName(std::uint32_t compression, std::uint16_t bitCount) {
  switch (compression) {
    case 0:
      return "uncompressed";
    case 1:
      return "RLE8";
    case 2:
      return "RLE4";
    case 3:
      // OS/2 2.x gives the value a meaning of its own at one bit per pixel.
      return bitCount == 1 ? "Huffman 1-D" : "bit fields";
    case 4:
      return bitCount == 24 ? "RLE24" : "JPEG";
    case 5:
      return "PNG";
    case 6:
      return "alpha bit fields";
    case 11:
      return "CMYK";
    case 12:
      return "CMYK RLE8";
    case 13:
      return "CMYK RLE4";
    default:
      return "compression " + std::to_string(compression);
  }
}

std::string CompressionName(std::uint32_t compression, std::uint16_t bitCount,
                            std::uint32_t headerSize) {
  const HeaderKind kind = KindOf(headerSize);
  const bool os2 = kind == HeaderKind::kOs2Core || kind == HeaderKind::kOs2V2;
  // Sizes of neither family (over 64 bytes but unlisted) are Windows' later headers.
  const bool windows = kind == HeaderKind::kWindows || headerSize > 64;
  if (compression == 3 && (os2 || windows)) return os2 ? "Huffman 1-D" : "bit fields";
  if (compression == 4 && (os2 || windows)) return os2 ? "RLE24" : "JPEG";
  return CompressionName(compression, bitCount);
}

namespace {

std::string BitsPerPixel(std::uint16_t bitCount) {
  return std::to_string(bitCount) + (bitCount == 1 ? " bit" : " bits") + " per pixel";
}

std::string DescribeCompression(const LoadReport& report) {
  const std::string name = CompressionName(report.compression, report.bitCount, report.headerSize);
  if (name == "JPEG" || name == "PNG") return "embedded " + name + " images are not read";
  // The variant reading reads 32-bit bit fields but for masks with holes in them.
  const bool bitFields = report.compression == 3 || report.compression == 6;
  if (report.dialect == BmpDialect::kCommonVariants && bitFields && report.bitCount == 32) {
    return name + " whose masks are not each one run of bits are not read";
  }
  return name + " at " + BitsPerPixel(report.bitCount) + " is not read";
}

}  // namespace

std::string DescribeLoad(const LoadReport& report) {
  switch (report.outcome) {
    case LoadOutcome::kLoaded:
      return "loaded";
    case LoadOutcome::kRowsCutShort:
      return "picture cut short: " + std::to_string(report.rowsPresent) + " of " +
             std::to_string(report.rowsExpected) + " rows present";
    case LoadOutcome::kCannotOpen:
      return report.systemError != 0 ? std::strerror(report.systemError) : "cannot be opened";
    case LoadOutcome::kNotBmp:
      return "not a BMP file (it does not start with \"BM\")";
    case LoadOutcome::kTruncatedHeader:
      return "file ends inside the BMP headers";
    case LoadOutcome::kUnsupportedHeader:
      return "BMP header of " + std::to_string(report.headerSize) + " bytes is not read";
    case LoadOutcome::kUnsupportedCompression:
      return DescribeCompression(report);
    case LoadOutcome::kUnsupportedBitCount:
      return BitsPerPixel(report.bitCount) + " is not read (1, 4, 8, 16, 24 or 32 bits are)";
    case LoadOutcome::kBadDimensions:
      return "width or height out of range";
    case LoadOutcome::kTooLarge:
      if (report.pixelLimit != 0 && report.pixelLimit < kMaxImagePixels) {
        return "picture too large (at most " + std::to_string(report.pixelLimit) + " pixels)";
      }
      return "picture too large (at most 2^28 pixels)";
    case LoadOutcome::kOutOfMemory:
      return "not enough memory for the picture";
  }
  return "unknown";
}

}  // namespace bwshade
