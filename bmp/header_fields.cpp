/*
 * Turns the two BMP headers from raw bytes into structs and back. Parsing and writing walk the
 * same field lists, so the order of fields is stated once and both directions follow it; the short
 * OS/2 1.x header is the exception, with a list of its own that is only parsed. Reading bytes and
 * parsing them are separate steps: a caller gets bytes and a count of those that arrived, then
 * hands both to a parser that leaves fields beyond the count as they were.
 */
#include "bmp/header_fields.h"

#include <cstdint>

#include "bmp/size_arithmetic.h"

namespace bwshade {

// These values survive a short read, since the parser leaves a field that did not arrive alone: a
// header parsed from no bytes still carries the signature.
FileHeader::FileHeader()
    : bfType(kBmpSignature), bfSize(0), bfReserved1(0), bfReserved2(0), bfOffBits(0) {}

InfoHeader::InfoHeader()
    : biSize(0),
      biWidth(0),
      biHeight(0),
      biPlanes(1),
      biBitCount(0),
      biCompression(kCompressionRgb),
      biSizeImage(0),
      biXPelsPerMeter(kDefaultPixelsPerMetre),
      biYPelsPerMeter(kDefaultPixelsPerMetre),
      biClrUsed(0),
      biClrImportant(0) {}

bool ReadChecked(void* buffer, int itemSize, int itemCount, std::FILE* file) {
  std::size_t bytes = 0;
  const bool sized =
      itemSize >= 0 && itemCount >= 0 &&
      MultiplySizes(static_cast<std::size_t>(itemSize), static_cast<std::size_t>(itemCount), bytes);
  // A null buffer passes only when the product is 0 bytes, so an empty read needs no storage.
  if (file == nullptr || !sized || (buffer == nullptr && bytes > 0)) return false;
  FileSource source(file);
  return ReadChecked(source, buffer, itemSize, itemCount);
}

namespace {

// Takes fields one after the other, each of its own width (kBytes, the field's by default),
// little-endian, from the bytes that arrived.
class FieldParser {
 public:
  FieldParser(const std::uint8_t* bytes, std::size_t available)
      : bytes(bytes), available(available) {}

  template <std::size_t kBytes = 0, typename Field>
  bool operator()(Field& field) {
    constexpr std::size_t width = kBytes != 0 ? kBytes : sizeof(Field);
    const bool arrived = offset + width <= available;
    if (arrived) {
      std::uint32_t value = 0;
      // Runs from the highest byte down, so the first byte ends lowest: 42 4D in hex gives 4D,
      // then 4D42, which is 19778. The 32-bit value limits a field to four bytes.
      for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[offset + i];
      field = static_cast<Field>(value);
    }
    // Moves on even when the field did not arrive, so a later, narrower field cannot take its
    // bytes. With 5 bytes available, a four-byte field at offset 2 fails and the next starts at 6,
    // failing too.
    offset += width;
    return arrived;
  }

 private:
  const std::uint8_t* bytes;
  std::size_t available;
  std::size_t offset = 0;
};

template <typename Field>
bool WriteField(ByteSink& sink, Field field) {
  // The cast keeps a negative field's two's complement bits: a 32-bit height of -2 goes out as FE
  // FF FF FF.
  return WriteLittleEndian(sink, static_cast<std::uint32_t>(field),
                           static_cast<int>(sizeof(Field)));
}

// The field order of the two headers, in one place: action is applied to each field in file
// order, every field attempted, and the result says whether all of them succeeded.
template <typename Header, typename Action>
bool ForEachFileField(Header& header, Action action) {
  bool complete = action(header.bfType);
  // The action stands left of && so that it runs even after a failure; swapped, the first failure
  // would skip the remaining fields.
  complete = action(header.bfSize) && complete;
  complete = action(header.bfReserved1) && complete;
  complete = action(header.bfReserved2) && complete;
  return action(header.bfOffBits) && complete;
}

template <typename Header, typename Action>
bool ForEachInfoField(Header& header, Action action) {
  bool complete = action(header.biSize);
  complete = action(header.biWidth) && complete;
  complete = action(header.biHeight) && complete;
  complete = action(header.biPlanes) && complete;
  complete = action(header.biBitCount) && complete;
  complete = action(header.biCompression) && complete;
  complete = action(header.biSizeImage) && complete;
  complete = action(header.biXPelsPerMeter) && complete;
  complete = action(header.biYPelsPerMeter) && complete;
  complete = action(header.biClrUsed) && complete;
  return action(header.biClrImportant) && complete;
}

// OS/2 1.x: size, 16-bit width and height, planes and bit count.
void ParseOs2CoreHeader(FieldParser parse, InfoHeader& header) {
  parse(header.biSize);
  // Two bytes go into a wider field without sign extension, so FFFF reads as 65535 and not -1.
  parse.operator()<2>(header.biWidth);
  parse.operator()<2>(header.biHeight);
  parse(header.biPlanes);
  parse(header.biBitCount);
  header.biCompression = kCompressionRgb;
  header.biXPelsPerMeter = 0;
  header.biYPelsPerMeter = 0;
}

}  // namespace

void ParseFileHeader(const std::uint8_t* bytes, std::size_t available, FileHeader& header) {
  ForEachFileField(header, FieldParser(bytes, available));
}

void ParseInfoHeader(HeaderKind kind, const std::uint8_t* bytes, std::size_t available,
                     InfoHeader& header) {
  if (kind == HeaderKind::kOs2Core)
    return ParseOs2CoreHeader(FieldParser(bytes, available), header);
  FieldParser parse(bytes, available);
  ForEachInfoField(header, [&parse](auto& field) { return parse(field); });
}

bool ReadFileHeaderBytes(ByteSource& source, std::uint8_t (&bytes)[kFileHeaderBytes],
                         std::size_t& arrived) {
  arrived = source.Read(bytes, kSignatureBytes);
  // Too few bytes to judge is not a refusal: the result is true, and the caller must look at
  // arrived.
  if (arrived < kSignatureBytes) return true;
  if ((bytes[0] | bytes[1] << 8) != kBmpSignature) return false;
  arrived += source.Read(bytes + kSignatureBytes, kFileHeaderBytes - kSignatureBytes);
  return true;
}

bool WriteFileHeader(ByteSink& sink, const FileHeader& header) {
  return ForEachFileField(header, [&sink](auto field) { return WriteField(sink, field); });
}

bool WriteInfoHeader(ByteSink& sink, const InfoHeader& header) {
  return ForEachInfoField(header, [&sink](auto field) { return WriteField(sink, field); });
}

}  // namespace bwshade
