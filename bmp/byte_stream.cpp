#include "bmp/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace bwshade {

std::size_t FileSource::Read(void* buffer, std::size_t count) {
  errno = 0;
  const std::size_t got = std::fread(buffer, 1, count, file);
  if (got < count && std::ferror(file) && error == 0) error = errno;
  return got;
}

bool FileSource::AtEnd() const { return std::feof(file) != 0; }

int FileSource::Error() const { return error; }

std::size_t MemorySource::Read(void* buffer, std::size_t count) {
  if (ended) return 0;
  const std::size_t got = std::min(count, size - position);
  if (got > 0) std::memcpy(buffer, data + position, got);
  position += got;
  if (got < count) ended = true;
  return got;
}

bool ReadChecked(ByteSource& source, void* buffer, int itemSize, int itemCount) {
  if (itemSize < 0 || itemCount < 0 || source.AtEnd()) return false;
  const auto size = static_cast<std::size_t>(itemSize);
  const auto count = static_cast<std::size_t>(itemCount);
  if (size == 0 || count == 0) return true;
  // Every item size the codec reads is small, so the product cannot overflow.
  return source.Read(buffer, size * count) / size >= count;
}

void SkipForward(ByteSource& source, std::int64_t count) {
  // Reading rather than seeking works on pipes too and cannot move past the end.
  std::uint8_t scratch[4096];
  while (count > 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof scratch));
    const std::size_t got = source.Read(scratch, chunk);
    if (got < chunk) return;
    count -= static_cast<std::int64_t>(got);
  }
}

bool FileSink::Write(const void* bytes, std::size_t count) {
  errno = 0;
  if (std::fwrite(bytes, 1, count, file) == count) return true;
  if (error == 0) error = errno != 0 ? errno : EIO;
  return false;
}

bool MemorySink::Write(const void* data, std::size_t count) {
  if (failed) return false;
  const auto* first = static_cast<const std::uint8_t*>(data);
  try {
    bytes.insert(bytes.end(), first, first + count);
  } catch (const std::bad_alloc&) {
    failed = true;
  } catch (const std::length_error&) {
    failed = true;
  }
  return !failed;
}

bool WriteLittleEndian(ByteSink& sink, std::uint32_t value, int byteCount) {
  std::uint8_t bytes[4];
  for (int i = 0; i < byteCount; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return sink.Write(bytes, static_cast<std::size_t>(byteCount));
}

}  // namespace bwshade
