/*
 * Moves the two BMP headers between structs and byte streams one field at a time, low byte first,
 * so neither struct padding nor the host's byte order reaches the file. Two templates hold the
 * field lists, and the reads and writes hand them an action to apply. Each read continues where
 * the source stands, so the signature, the rest of the file header and the info header must be
 * read in that order.
 */
#include "bmp/header_fields.h"

#include <cstdint>

#include "bmp/size_arithmetic.h"

namespace bwshade {

// The signature is preset, so a bfType of "BM" proves nothing about a file unless ReadSignature
// returned true.
FileHeader::FileHeader()
    : bfType(kBmpSignature), bfSize(0), bfReserved1(0), bfReserved2(0), bfOffBits(0) {}

InfoHeader::InfoHeader()
    : biSize(0),
      biWidth(0),
      biHeight(0),
      biPlanes(1),
      biBitCount(0),
      biCompression(0),
      biSizeImage(0),
      biXPelsPerMeter(kDefaultPixelsPerMetre),
      biYPelsPerMeter(kDefaultPixelsPerMetre),
      biClrUsed(0),
      biClrImportant(0) {}

// Checks the arguments before wrapping the file in a source. Negative sizes and a product that
// overflows are refused; a null buffer is accepted only when the product is 0 bytes.
bool ReadChecked(void* buffer, int itemSize, int itemCount, std::FILE* file) {
  std::size_t bytes = 0;
  const bool sized =
      itemSize >= 0 && itemCount >= 0 &&
      MultiplySizes(static_cast<std::size_t>(itemSize), static_cast<std::size_t>(itemCount), bytes);
  if (file == nullptr || !sized || (buffer == nullptr && bytes > 0)) return false;
  FileSource source(file);
  return ReadChecked(source, buffer, itemSize, itemCount);
}

namespace {

template <typename Field>
bool ReadField(ByteSource& source, Field& field) {
  std::uint8_t bytes[sizeof(Field)];
  // The bytes go to a local buffer first, so a short read leaves the field untouched.
  if (!ReadChecked(source, bytes, static_cast<int>(sizeof(Field)), 1)) return false;
  std::uint32_t value = 0;
  // Runs from the last byte down: 42 4D gives 4D, then 4D42, which is 19778.
  for (std::size_t i = sizeof(Field); i-- > 0;) value = (value << 8) | bytes[i];
  field = static_cast<Field>(value);
  return true;
}

template <typename Field>
bool WriteField(ByteSink& sink, Field field) {
  return WriteLittleEndian(sink, static_cast<std::uint32_t>(field),
                           static_cast<int>(sizeof(Field)));
}

// The field order of the two headers, in one place: action is applied to each field in file
// order, every field attempted, and the result says whether all of them succeeded.
template <typename Header, typename Action>
bool ForEachFileFieldAfterSignature(Header& header, Action action) {
  bool complete = action(header.bfSize);
  // The action stands left of &&; on the right, an earlier failure would skip it and the fields
  // after it would be read from the wrong place.
  complete = action(header.bfReserved1) && complete;
  complete = action(header.bfReserved2) && complete;
  return action(header.bfOffBits) && complete;
}

// Header is deduced as const for a write and non-const for a read, so one list serves both.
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

}  // namespace

bool ReadSignature(ByteSource& source, FileHeader& header) {
  return ReadField(source, header.bfType);
}

bool ReadFileHeaderAfterSignature(ByteSource& source, FileHeader& header) {
  // The field is taken by reference, since a value read into a copy would be lost.
  return ForEachFileFieldAfterSignature(
      header, [&source](auto& field) { return ReadField(source, field); });
}

bool ReadInfoHeaderFields(ByteSource& source, InfoHeader& header) {
  return ForEachInfoField(header, [&source](auto& field) { return ReadField(source, field); });
}

bool WriteFileHeader(ByteSink& sink, const FileHeader& header) {
  // Kept aside and tested last, so the other fields are attempted even when the signature fails.
  const bool signatureWritten = WriteField(sink, header.bfType);
  return ForEachFileFieldAfterSignature(header,
                                        [&sink](auto field) { return WriteField(sink, field); }) &&
         signatureWritten;
}

bool WriteInfoHeader(ByteSink& sink, const InfoHeader& header) {
  return ForEachInfoField(header, [&sink](auto field) { return WriteField(sink, field); });
}

}  // namespace bwshade
