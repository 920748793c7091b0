// The two BMP headers as files lay them out, in one place: the one parser, which takes their
// fields from the bytes read, and the writer. The strict and the variant readings, the load's
// and the queries', read bytes and parse them here; each dialect's rules are its policy over it.
#ifndef BWSHADE_BMP_HEADER_FIELDS_H
#define BWSHADE_BMP_HEADER_FIELDS_H

#include <cstddef>
#include <cstdint>

#include "bmp/byte_stream.h"
#include "bmp/header_kinds.h"
#include "bwshade/bmp_format.h"

namespace bwshade {

constexpr std::uint16_t kBmpSignature = 19778;  // "BM" read little-endian
constexpr int kSignatureBytes = 2;
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr std::int32_t kDefaultPixelsPerMetre = 3780;

// The fields of a file header in the first `available` of bytes; a field not wholly inside them
// keeps its value.
void ParseFileHeader(const std::uint8_t* bytes, std::size_t available, FileHeader& header);
// The info header from its size field on, laid out as kind says: Windows' and OS/2 2.x's fields
// alike, OS/2 1.x's 16-bit sides without compression or resolution (which become 0). A field not
// wholly inside the first `available` bytes keeps its value.
void ParseInfoHeader(HeaderKind kind, const std::uint8_t* bytes, std::size_t available,
                     InfoHeader& header);

// Reads a file header's bytes into bytes, the signature first so that another kind of file is
// refused after two bytes: false then. arrived says how many came (all 14 unless the data ended).
bool ReadFileHeaderBytes(ByteSource& source, std::uint8_t (&bytes)[kFileHeaderBytes],
                         std::size_t& arrived);

// Each write returns true only when every byte was taken.
bool WriteFileHeader(ByteSink& sink, const FileHeader& header);
bool WriteInfoHeader(ByteSink& sink, const InfoHeader& header);

}  // namespace bwshade

#endif  // BWSHADE_BMP_HEADER_FIELDS_H
