/*
 * Puts a load's outcome into words. DescribeLoad starts from the report's outcome: where the
 * report holds numbers that say more, such as rows, header size, bit count or pixel limit, it
 * builds a sentence from them, and otherwise it falls back on the fixed phrase of OutcomePhrase.
 * Compression gets a name first, because values 3 and 4 mean different things to OS/2 and Windows,
 * and the wording of the sentence then depends on that name.
 */
#include "bwshade/load_report.h"

#include <cstring>

#include "bmp/header_kinds.h"
#include "bmp/load_phrases.h"

namespace bwshade {

// Without a header size the bit count alone decides what 3 and 4 mean: 3 is Huffman 1-D at 1 bit
// and bit fields at any other depth, 4 is RLE24 at 24 bits and JPEG otherwise.
std::string CompressionName(std::uint32_t compression, std::uint16_t bitCount) {
  switch (compression) {
    case kCompressionRgb:
      return "uncompressed";
    case kCompressionRle8:
      return "RLE8";
    case kCompressionRle4:
      return "RLE4";
    case kCompressionBitfields:
      // OS/2 2.x gives the value a meaning of its own at one bit per pixel.
      return bitCount == 1 ? "Huffman 1-D" : "bit fields";
    case kCompressionJpeg:
      return bitCount == 24 ? "RLE24" : "JPEG";
    case kCompressionPng:
      return "PNG";
    case kCompressionAlphaBitfields:
      return "alpha bit fields";
    case kCompressionCmyk:
      return "CMYK";
    case kCompressionCmykRle8:
      return "CMYK RLE8";
    case kCompressionCmykRle4:
      return "CMYK RLE4";
    default:
      // A value without a name keeps its number, so 7 becomes "compression 7".
      return "compression " + std::to_string(compression);
  }
}

// The header's family outranks the bit count: value 3 at 1 bit under a 40-byte header is "bit
// fields", where the shorter overload would say "Huffman 1-D". A size that fits neither family,
// such as 0, leaves the choice to the bit count.
std::string CompressionName(std::uint32_t compression, std::uint16_t bitCount,
                            std::uint32_t headerSize) {
  const HeaderKind kind = KindOf(headerSize);
  const bool os2 = kind == HeaderKind::kOs2Core || kind == HeaderKind::kOs2V2;
  // Sizes of neither family (over 64 bytes but unlisted) are Windows' later headers.
  const bool windows = kind == HeaderKind::kWindows || headerSize > kLongestOs2HeaderBytes;
  if (compression == kCompressionHuffman && (os2 || windows)) {
    return os2 ? "Huffman 1-D" : "bit fields";
  }
  if (compression == kCompressionRle24 && (os2 || windows)) return os2 ? "RLE24" : "JPEG";
  return CompressionName(compression, bitCount);
}

const char* OutcomePhrase(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::kLoaded:
      return "loaded";
    case LoadOutcome::kRowsCutShort:
      return "picture cut short";
    case LoadOutcome::kCannotOpen:
      return "cannot be opened";
    case LoadOutcome::kNotBmp:
      return "not a BMP file (it does not start with \"BM\")";
    case LoadOutcome::kTruncatedHeader:
      return "file ends inside the BMP headers";
    case LoadOutcome::kUnsupportedHeader:
      return "BMP header of a size that is not read";
    // Reports name the compression and bit count; only the strict verdicts, which name none,
    // take these two, in the strict dialect's terms.
    case LoadOutcome::kUnsupportedCompression:
      return "unsupported compression (only uncompressed, or bit fields at 16 bits)";
    case LoadOutcome::kUnsupportedBitCount:
      return "unsupported bits per pixel (1, 4, 8, 16, 24 or 32 are read)";
    case LoadOutcome::kBadDimensions:
      return "width or height out of range";
    case LoadOutcome::kTooLarge:
      return "picture too large (at most 2^28 pixels)";
    case LoadOutcome::kOutOfMemory:
      return "not enough memory for the picture";
  }
  // Reached only by a value that no case names; the switch has no default, which lets compilers
  // warn when a new outcome lacks a phrase.
  return "unknown";
}

namespace {

std::string BitsPerPixel(std::uint16_t bitCount) {
  return std::to_string(bitCount) + (bitCount == 1 ? " bit" : " bits") + " per pixel";
}

std::string DescribeCompression(const LoadReport& report) {
  const std::string name = CompressionName(report.compression, report.bitCount, report.headerSize);
  // Tests the name and not the value, since 4 is JPEG only outside OS/2; under a 64-byte header it
  // is named RLE24 and goes on to the sentence with the bit count.
  if (name == "JPEG" || name == "PNG") return "embedded " + name + " images are not read";
  // The variant reading reads 32-bit bit fields but for masks with holes in them.
  const bool bitFields = report.compression == kCompressionBitfields ||
                         report.compression == kCompressionAlphaBitfields;
  if (report.dialect == BmpDialect::kCommonVariants && bitFields && report.bitCount == 32) {
    return name + " whose masks are not each one run of bits are not read";
  }
  // For instance "RLE8 at 4 bits per pixel is not read". Bit fields at 32 bits also end here when
  // the report's dialect is not the common variants.
  return name + " at " + BitsPerPixel(report.bitCount) + " is not read";
}

}  // namespace

std::string DescribeLoad(const LoadReport& report) {
  switch (report.outcome) {
    case LoadOutcome::kRowsCutShort:
      return std::string(OutcomePhrase(report.outcome)) + ": " +
             std::to_string(report.rowsPresent) + " of " + std::to_string(report.rowsExpected) +
             " rows present";
    case LoadOutcome::kCannotOpen:
      // The text of strerror is copied into the returned string at once, so a later call that
      // reuses its buffer does not change it. An error of 0 means the system gave no reason, and
      // the fixed phrase stands.
      return report.systemError != 0 ? std::strerror(report.systemError)
                                     : OutcomePhrase(report.outcome);
    case LoadOutcome::kUnsupportedHeader:
      return "BMP header of " + std::to_string(report.headerSize) + " bytes is not read";
    case LoadOutcome::kUnsupportedCompression:
      return DescribeCompression(report);
    case LoadOutcome::kUnsupportedBitCount:
      return BitsPerPixel(report.bitCount) + " is not read (1, 4, 8, 16, 24 or 32 bits are)";
    case LoadOutcome::kTooLarge:
      // The fixed phrase names the general limit, so a number is given only when the report's own
      // limit is set and lower: 1000000 yields "at most 1000000 pixels", while 0 keeps the fixed
      // phrase.
      if (report.pixelLimit != 0 && report.pixelLimit < kMaxImagePixels) {
        return "picture too large (at most " + std::to_string(report.pixelLimit) + " pixels)";
      }
      return OutcomePhrase(report.outcome);
    default:
      return OutcomePhrase(report.outcome);
  }
}

}  // namespace bwshade
