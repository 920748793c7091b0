#include "bmp/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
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

FileSink::FileSink(std::FILE* file) : file(file), origin() {
  // fgetpos and a relative fseek reach any offset with the standard library alone, also where
  // long is 32 bits wide.
  seekable = std::fgetpos(file, &origin) == 0;
}

bool FileSink::Seek(std::uint64_t offset) {
  if (!seekable || std::fsetpos(file, &origin) != 0) return false;
  constexpr std::uint64_t kLongestStep = LONG_MAX;
  while (offset > 0) {
    const std::uint64_t step = std::min(offset, kLongestStep);
    if (std::fseek(file, static_cast<long>(step), SEEK_CUR) != 0) return false;
    offset -= step;
  }
  return true;
}

bool FileSink::Write(const void* bytes, std::size_t count) {
  errno = 0;
  if (std::fwrite(bytes, 1, count, file) == count) return true;
  if (error == 0) error = errno != 0 ? errno : EIO;
  return false;
}

namespace {

// Runs a change that grows a vector; false when memory ran out for it.
template <typename Change>
bool GrowsWithinMemory(Change change) {
  try {
    change();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace

bool MemorySink::Write(const void* data, std::size_t count) {
  // A vector cut shorter behind the sink's back takes nothing more.
  if (position > bytes.size()) failed = true;
  if (failed) return false;
  const auto* first = static_cast<const std::uint8_t*>(data);
  // Bytes over those already written are replaced, the rest appended.
  const std::size_t replaced = std::min(count, bytes.size() - position);
  std::copy(first, first + replaced, bytes.begin() + static_cast<std::ptrdiff_t>(position));
  failed = !GrowsWithinMemory([&] { bytes.insert(bytes.end(), first + replaced, first + count); });
  if (!failed) position += count;
  return !failed;
}

bool MemorySink::Seek(std::uint64_t offset) {
  if (failed || offset > SIZE_MAX - origin) return false;
  const auto target = origin + static_cast<std::size_t>(offset);
  if (target > bytes.size()) failed = !GrowsWithinMemory([&] { bytes.resize(target); });
  if (!failed) position = target;
  return !failed;
}

bool WriteLittleEndian(ByteSink& sink, std::uint32_t value, int byteCount) {
  std::uint8_t bytes[4];
  for (int i = 0; i < byteCount; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return sink.Write(bytes, static_cast<std::size_t>(byteCount));
}

}  // namespace bwshade
