#include "bmp/file_stream.h"

#include <algorithm>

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

void SkipForward(std::FILE* file, std::int64_t count) {
  // Reading rather than seeking works on pipes too and cannot move past the end.
  char scratch[4096];
  while (count > 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof scratch));
    const std::size_t got = std::fread(scratch, 1, chunk, file);
    if (got < chunk) return;
    count -= static_cast<std::int64_t>(got);
  }
}

}  // namespace bwshade
