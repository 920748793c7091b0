// Reading the headers of a file, or of bytes in memory, alone, without any pixel.
#include "bmp/header_fields.h"
#include "bmp/opened_source.h"
#include "bwshade/bmp_format.h"

namespace bwshade {
namespace {

FileHeader ReadFileHeaderFrom(ByteSource& source) {
  FileHeader header;
  std::uint8_t bytes[kFileHeaderBytes];
  ParseFileHeader(bytes, source.Read(bytes, sizeof bytes), header);
  return header;
}

InfoHeader ReadInfoHeaderFrom(ByteSource& source) {
  InfoHeader header;
  // The file header is passed over unread, whatever it says, and the 40 bytes after it are read
  // as Windows fields whatever biSize says.
  std::uint8_t bytes[kHeadersBytes];
  const std::size_t arrived = source.Read(bytes, sizeof bytes);
  ParseInfoHeader(HeaderKind::kWindows, bytes + kFileHeaderBytes,
                  arrived > kFileHeaderBytes ? arrived - kFileHeaderBytes : 0, header);
  return header;
}

// What a query answers for data that is not there, like a file that cannot be opened.
FileHeader MissingFileHeader() {
  FileHeader header;
  header.bfType = 0;
  return header;
}

}  // namespace

FileHeader ReadFileHeader(const char* path) {
  OpenedSource opened(path);
  return opened.IsOpen() ? ReadFileHeaderFrom(opened.Source()) : MissingFileHeader();
}

FileHeader ReadFileHeader(const std::uint8_t* data, std::size_t size) {
  OpenedSource opened(data, size);
  return opened.IsOpen() ? ReadFileHeaderFrom(opened.Source()) : MissingFileHeader();
}

InfoHeader ReadInfoHeader(const char* path) {
  OpenedSource opened(path);
  return opened.IsOpen() ? ReadInfoHeaderFrom(opened.Source()) : InfoHeader();
}

InfoHeader ReadInfoHeader(const std::uint8_t* data, std::size_t size) {
  OpenedSource opened(data, size);
  return opened.IsOpen() ? ReadInfoHeaderFrom(opened.Source()) : InfoHeader();
}

int ReadBitCount(const char* path) { return ReadInfoHeader(path).biBitCount; }

int ReadBitCount(const std::uint8_t* data, std::size_t size) {
  return ReadInfoHeader(data, size).biBitCount;
}

}  // namespace bwshade
