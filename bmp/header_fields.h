// Field-by-field reading and writing of the two BMP headers, shared by the load, the save and
// the header queries so that the field order and widths live in one place.
#ifndef BWSHADE_BMP_HEADER_FIELDS_H
#define BWSHADE_BMP_HEADER_FIELDS_H

#include "bmp/byte_stream.h"
#include "bwshade/bmp_format.h"

namespace bwshade {

constexpr std::uint16_t kBmpSignature = 19778;  // "BM" read little-endian
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr std::int32_t kDefaultPixelsPerMetre = 3780;
// biCompression: plain rows, run-length coded 8- and 4-bit indices, or words laid out by colour
// masks.
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;

// Each read returns true only when every field arrived; a field that did not keeps its value.
bool ReadSignature(ByteSource& source, FileHeader& header);
bool ReadFileHeaderAfterSignature(ByteSource& source, FileHeader& header);
bool ReadInfoHeaderFields(ByteSource& source, InfoHeader& header);

// Each write returns true only when every byte was taken.
bool WriteFileHeader(ByteSink& sink, const FileHeader& header);
bool WriteInfoHeader(ByteSink& sink, const InfoHeader& header);

}  // namespace bwshade

#endif  // BWSHADE_BMP_HEADER_FIELDS_H
