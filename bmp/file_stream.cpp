/*
 * Ties an open file to an object's lifetime; Close clears the pointer, so the destructor cannot
 * close it twice.
 */
#include "bmp/file_stream.h"

namespace bwshade {

FileStream::FileStream(const char* path, const char* mode)
    : file(path != nullptr ? std::fopen(path, mode) : nullptr) {}

FileStream::~FileStream() { Close(); }

bool FileStream::Close() {
  if (file == nullptr) return true;
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  return closed;
}

}  // namespace bwshade
