// Reading the headers of a file alone, without any pixel.
#include "bmp/file_stream.h"
#include "bmp/header_fields.h"
#include "bwshade/bmp_format.h"

namespace bwshade {

FileHeader ReadFileHeader(const char* path) {
  FileHeader header;
  FileStream stream(path, "rb");
  if (!stream.IsOpen()) {
    header.bfType = 0;
    return header;
  }
  ReadSignature(stream.Get(), header);
  ReadFileHeaderAfterSignature(stream.Get(), header);
  return header;
}

InfoHeader ReadInfoHeader(const char* path) {
  InfoHeader header;
  FileStream stream(path, "rb");
  if (!stream.IsOpen()) return header;
  // The file header is passed over unread, whatever it says.
  std::uint8_t skipped;
  for (int i = 0; i < kFileHeaderBytes; ++i) ReadChecked(&skipped, 1, 1, stream.Get());
  ReadInfoHeaderFields(stream.Get(), header);
  return header;
}

int ReadBitCount(const char* path) { return ReadInfoHeader(path).biBitCount; }

}  // namespace bwshade
