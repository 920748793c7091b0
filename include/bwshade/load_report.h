// What a load of a BMP picture found: whether it was read, in full or cut short, and if not, why.
#ifndef BWSHADE_LOAD_REPORT_H
#define BWSHADE_LOAD_REPORT_H

#include <cstdint>
#include <string>

#include "bwshade/image_limits.h"

namespace bwshade {

// Which BMP files a load reads. kStrict is what LoadFromFile and the export read: uncompressed
// bottom-up rows behind a 40-byte or longer header, bit fields at 16 bits only. kCommonVariants
// also reads what other programs write:
//  - RLE8 (the image gets 8 bits and the file's table) and RLE4 (4 bits), every escape included.
//    Pixels that a delta jump, an end of line or an early end of bitmap skips take colour-table
//    entry 0; runs past a row's end are cut; data that ends before the end of bitmap leaves the
//    rows it did not complete white (kRowsCutShort).
//  - top-down rows (negative height) at every depth, RLE included;
//  - bit fields with any contiguous masks after a 40-byte header, inside 52-, 56-, 108- and
//    124-byte headers, and Windows CE's alpha bit fields (compression 6, four masks). At 16 bits
//    every file reads by the strict 16-bit rule (top five bits of a field, times 8); at 32 bits
//    (the image gets 32) an 8-bit field is taken as it is, a wider one keeps its top 8 bits, a
//    narrower one repeats its bits, and alpha is 0 without an alpha mask.
//  - OS/2 1.x (12-byte header, 3-byte colour entries) and OS/2 2.x (16 to 64 bytes) headers, at
//    the file's depth, and colour tables of any length: biClrUsed entries (all of the depth's when
//    0) as far as the pixel data's offset allows, the others white with alpha 0.
//  - 2 bits per pixel (Windows CE's four greys), uncompressed behind any of these headers: the
//    image gets 4 bits and the file's four colours, its other entries white with alpha 0.
//  - OS/2 RLE24 (compression 4 behind an OS/2 2.x header at 24 bits): runs and absolute runs of
//    blue, green, red pixels with the RLE8 escapes; pixels a jump or an end passes are black.
// It refuses other header sizes (kUnsupportedHeader), embedded JPEG and PNG, Huffman 1-D, masks
// with gaps and other compressions (kUnsupportedCompression), and 64- and other bit counts
// (kUnsupportedBitCount). A file the strict load reads as what it is (a 40-, 52-, 56-,
// 108- or 124-byte header, a table that ends where the pixel data's offset says) gives exactly
// the strict load's image.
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
  BmpDialect dialect = BmpDialect::kStrict;  // the reading that made the report
  std::int64_t pixelLimit = 0;               // for kTooLarge from a reader: the most pixels it took

  // True when the picture was read, in full or cut short.
  bool Loaded() const {
    return outcome == LoadOutcome::kLoaded || outcome == LoadOutcome::kRowsCutShort;
  }
};

// What a load reads and how large a picture it takes: a picture of more than maxPixels pixels is
// kTooLarge before anything is allocated (values above kMaxImagePixels act as it, below 1 as 1).
struct LoadOptions {
  BmpDialect dialect = BmpDialect::kStrict;
  std::int64_t maxPixels = kMaxImagePixels;
};

// The name of a BMP compression value at a bit count: "RLE8", "bit fields", "JPEG", "PNG", ...
std::string CompressionName(std::uint32_t compression, std::uint16_t bitCount);
// The same name as the header kind means it (headerSize 12 to 64 for OS/2, 40 and over for
// Windows): 4 is "RLE24" behind OS/2 2.x headers and "JPEG" behind Windows headers.
std::string CompressionName(std::uint32_t compression, std::uint16_t bitCount,
                            std::uint32_t headerSize);
// One English phrase for a report, such as "picture cut short: 12 of 480 rows present" or
// "embedded PNG images are not read"; a picture too large names the limit that refused it.
std::string DescribeLoad(const LoadReport& report);

}  // namespace bwshade

#endif  // BWSHADE_LOAD_REPORT_H
