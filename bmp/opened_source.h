// The one way a load, the row reader and the header queries come to a picture's bytes: a file
// they open by path (closed with the source), memory, or a caller's stream from its position;
// and, when none can be had, the one "cannot open" report.
#ifndef BWSHADE_BMP_OPENED_SOURCE_H
#define BWSHADE_BMP_OPENED_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "bmp/byte_stream.h"
#include "bmp/file_stream.h"
#include "bwshade/load_report.h"

namespace bwshade {

class OpenedSource {
 public:
  // A null path cannot be opened, like a file that does not exist (ENOENT).
  explicit OpenedSource(const char* path);
  // Null data of a nonzero size cannot be opened (no system error).
  OpenedSource(const std::uint8_t* data, std::size_t size);
  // A null stream cannot be opened (EBADF); the stream stays the caller's.
  explicit OpenedSource(std::FILE* stream);
  OpenedSource(const OpenedSource&) = delete;
  OpenedSource& operator=(const OpenedSource&) = delete;

  bool IsOpen() const { return source != nullptr; }
  // The bytes, once IsOpen; before, an empty source.
  ByteSource& Source() { return source != nullptr ? *source : memory; }
  // What a load of a source that could not be opened reports, in the dialect it was asked for.
  LoadReport CannotOpen(BmpDialect dialect) const;

 private:
  int systemError = 0;
  FileStream opened;  // the file opened by path
  FileSource file;
  MemorySource memory;
  ByteSource* source = nullptr;
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_OPENED_SOURCE_H
