// What a load of a BMP picture found: whether it was read, in full or cut short, and if not, why.
#ifndef BWSHADE_LOAD_REPORT_H
#define BWSHADE_LOAD_REPORT_H

#include <cstdint>
#include <string>

namespace bwshade {

// Which BMP files a load reads. kStrict is what LoadFromFile and the export read: uncompressed
// bottom-up rows behind a 40-byte or longer header, bit fields at 16 bits only. kCommonVariants
// also reads what other programs write: RLE8 and RLE4, top-down rows, bit fields at 16 and 32
// bits, Windows CE's alpha bit fields, and OS/2 1.x and 2.x headers.
enum class BmpDialect { kStrict, kCommonVariants };

enum class LoadOutcome {
  kLoaded,                  // every pixel row was read
  kRowsCutShort,            // the data ended early: rowsPresent of rowsExpected rows were there
                            // (systemError set when a read failed rather than the data ended)
  kCannotOpen,              // could not be opened or read: systemError holds the errno
  kNotBmp,                  // the first two bytes are not "BM"
  kTruncatedHeader,         // the data ends inside the headers
  kUnsupportedHeader,       // a header size that the dialect does not read (headerSize)
  kUnsupportedCompression,  // a compression that the dialect does not read (compression)
  kUnsupportedBitCount,     // bits per pixel that the dialect does not read (bitCount)
  kBadDimensions,           // a width or height out of range (strict: not positive)
  kTooLarge,                // beyond the image size limit
  kOutOfMemory,             // pixel storage or a row buffer could not be had
};

struct LoadReport {
  LoadOutcome outcome = LoadOutcome::kLoaded;
  int rowsExpected = 0;  // the picture's height, once its headers were read
  int rowsPresent = 0;   // whole pixel rows the data held
  int systemError = 0;
  std::uint32_t headerSize = 0;  // biSize as read
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;

  // True when the picture was read, in full or cut short.
  bool Loaded() const {
    return outcome == LoadOutcome::kLoaded || outcome == LoadOutcome::kRowsCutShort;
  }
};

// The name of a BMP compression value at a bit count: "RLE8", "bit fields", "JPEG", "PNG", ...
std::string CompressionName(std::uint32_t compression, std::uint16_t bitCount);
// One English phrase for a report, such as "picture cut short: 12 of 480 rows present" or
// "embedded PNG images are not read".
std::string DescribeLoad(const LoadReport& report);

}  // namespace bwshade

#endif  // BWSHADE_LOAD_REPORT_H
