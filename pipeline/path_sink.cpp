// What the atomic path sink does alike on every system: its writes and seeks go to the new file
// and keep the extent that Commit checks the file's length against.
#include <algorithm>

#include "bwshade/atomic_path_sink.h"

namespace bwshade {

bool AtomicPathSink::Write(const void* bytes, std::size_t count) {
  if (sink == nullptr) return false;
  const bool written = sink->Write(bytes, count);
  if (!written && error == 0) error = sink->Error();
  if (written) {
    position += count;
    extent = std::max(extent, position);
  }
  return written;
}

bool AtomicPathSink::Seek(std::uint64_t offset) {
  if (sink == nullptr) return false;
  const bool moved = sink->Seek(offset);
  if (!moved && error == 0) error = sink->Error();
  if (moved) position = offset;
  return moved;
}

}  // namespace bwshade
