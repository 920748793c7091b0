// The BMP files that bwshade reads and writes, and the queries that read their headers alone.
//
// A file is read and written strictly forward, field by field, every field little-endian:
//
//   offset  size  field            on load                           on save
//   0       2     bfType           must be "BM" (19778)              19778
//   2       4     bfSize           ignored                           length of the file
//   6       2+2   bfReserved1/2    ignored                           0
//   10      4     bfOffBits        where the pixel rows start        54 + table or mask bytes
//   14      4     biSize           > 40: table follows the header    40
//   18      4     biWidth          > 0                               width
//   22      4     biHeight         > 0 (top-down files are refused)  height
//   26      2     biPlanes         ignored                           1
//   28      2     biBitCount       1, 4, 8, 16, 24 or 32             bit depth
//   30      4     biCompression    0, or 3 at 16 bits                0; 3 at 16 bits
//   34      4     biSizeImage      ignored                           row length x height
//   38      4+4   biX/YPelsPerMeter  the image's resolution          resolution, 3780 when unset
//   46      4+4   biClrUsed/Important  ignored                       0
//   54 (or 14 + biSize)  at 1, 4, 8 bits: colour table of 4-byte entries blue, green, red, alpha
//   54      12    at 16 bits with compression 3: red, green, blue masks (low 16 bits used)
//   bfOffBits     rows bottom row first, each padded with zero bytes to a multiple of 4 bytes.
//
// 16-bit files without masks use 5-5-5 (red 0x7C00, green 0x03E0, blue 0x001F); bwshade writes
// 5-6-5 with masks. Channels read from 16-bit words are multiplied by 8 (0 to 248).
#ifndef BWSHADE_BMP_FORMAT_H
#define BWSHADE_BMP_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "bwshade/load_report.h"

namespace bwshade {

// The 14-byte file header. Fields that have no default start at 0.
struct FileHeader {
  std::uint16_t bfType;
  std::uint32_t bfSize;
  std::uint16_t bfReserved1;
  std::uint16_t bfReserved2;
  std::uint32_t bfOffBits;
  // bfType 19778 ("BM"), everything else 0.
  FileHeader();
};

// The 40-byte info header. Fields that have no default start at 0.
struct InfoHeader {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
  // biPlanes 1, biCompression 0, 3780 pixels per metre both ways, everything else 0.
  InfoHeader();
};

// Reads itemCount items of itemSize bytes; false without reading once the end of the file has
// been met, false when fewer items arrive or a count is negative, false for a null file or a null
// buffer of a nonzero size.
bool ReadChecked(void* buffer, int itemSize, int itemCount, std::FILE* file);

// The file header of the file at path, read field by field. A file that cannot be opened gives
// bfType 0; fields beyond the end of a short file, or cut by it, keep their defaults.
FileHeader ReadFileHeader(const char* path);
// The info header at bytes 14 to 53 of the file at path, whatever its file header says; fields
// beyond or cut by the end of the file, or of a file that cannot be opened, keep their defaults.
InfoHeader ReadInfoHeader(const char* path);
// biBitCount of ReadInfoHeader(path); 0 for a file that cannot be opened.
int ReadBitCount(const char* path);
// The same three queries on the size bytes at data, as on a file holding them; null data of a
// nonzero size answers as a file that cannot be opened.
FileHeader ReadFileHeader(const std::uint8_t* data, std::size_t size);
InfoHeader ReadInfoHeader(const std::uint8_t* data, std::size_t size);
int ReadBitCount(const std::uint8_t* data, std::size_t size);

// Whether a file's headers are ones that RasterImage::LoadFromFile accepts (the strict dialect),
// and if not, why.
enum class HeaderVerdict {
  kAccepted,
  kCannotOpen,
  kNotBmp,
  kTruncatedHeader,
  kUnsupportedCompression,
  kUnsupportedBitCount,
  kBadDimensions,
  kTooLarge,
};

// Judges two headers read in full exactly as the load does (the signature included).
HeaderVerdict CheckHeaders(const FileHeader& fileHeader, const InfoHeader& infoHeader);
// Opens the file at path and judges its headers without reading any pixel.
HeaderVerdict InspectBmpFile(const char* path);
// Judges the headers at the start of the size bytes at data; null data of a nonzero size
// cannot be opened.
HeaderVerdict InspectBmpMemory(const std::uint8_t* data, std::size_t size);
// Header queries in the load's own words, for either dialect and limit: the report a load of the
// same bytes would start with (kLoaded when the rows can be read), without reading the pixels;
// null data of a nonzero size cannot be opened. The HeaderVerdict forms above judge as the strict
// dialect does.
LoadReport InspectBmpFile(const char* path, const LoadOptions& options);
LoadReport InspectBmpMemory(const std::uint8_t* data, std::size_t size, const LoadOptions& options);
// A short English phrase for a verdict, such as "not a BMP file".
const char* DescribeVerdict(HeaderVerdict verdict);

}  // namespace bwshade

#endif  // BWSHADE_BMP_FORMAT_H
