#include "bmp/header_fields.h"

#include <cstdint>

namespace bwshade {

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

bool ReadChecked(void* buffer, int itemSize, int itemCount, std::FILE* file) {
  if (itemSize < 0 || itemCount < 0 || std::feof(file)) return false;
  const std::size_t count = static_cast<std::size_t>(itemCount);
  return std::fread(buffer, static_cast<std::size_t>(itemSize), count, file) >= count;
}

namespace {

template <typename Field>
bool ReadField(std::FILE* file, Field& field) {
  std::uint8_t bytes[sizeof(Field)];
  if (!ReadChecked(bytes, static_cast<int>(sizeof(Field)), 1, file)) return false;
  std::uint32_t value = 0;
  for (std::size_t i = sizeof(Field); i-- > 0;) value = (value << 8) | bytes[i];
  field = static_cast<Field>(value);
  return true;
}

template <typename Field>
bool WriteField(std::FILE* file, Field field) {
  return WriteLittleEndian(file, static_cast<std::uint32_t>(field),
                           static_cast<int>(sizeof(Field)));
}

// The field order of the two headers, in one place: action is applied to each field in file
// order, every field attempted, and the result says whether all of them succeeded.
template <typename Header, typename Action>
bool ForEachFileFieldAfterSignature(Header& header, Action action) {
  bool complete = action(header.bfSize);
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

}  // namespace

bool ReadSignature(std::FILE* file, FileHeader& header) { return ReadField(file, header.bfType); }

bool ReadFileHeaderAfterSignature(std::FILE* file, FileHeader& header) {
  return ForEachFileFieldAfterSignature(header,
                                        [file](auto& field) { return ReadField(file, field); });
}

bool ReadInfoHeaderFields(std::FILE* file, InfoHeader& header) {
  return ForEachInfoField(header, [file](auto& field) { return ReadField(file, field); });
}

bool WriteLittleEndian(std::FILE* file, std::uint32_t value, int byteCount) {
  std::uint8_t bytes[4];
  for (int i = 0; i < byteCount; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  const auto count = static_cast<std::size_t>(byteCount);
  return std::fwrite(bytes, 1, count, file) == count;
}

bool WriteFileHeader(std::FILE* file, const FileHeader& header) {
  const bool signatureWritten = WriteField(file, header.bfType);
  return ForEachFileFieldAfterSignature(header,
                                        [file](auto field) { return WriteField(file, field); }) &&
         signatureWritten;
}

bool WriteInfoHeader(std::FILE* file, const InfoHeader& header) {
  return ForEachInfoField(header, [file](auto field) { return WriteField(file, field); });
}

}  // namespace bwshade
