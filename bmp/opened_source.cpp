/*
 * Each constructor aims source at the member that can serve the bytes; when none can, source stays
 * null and CannotOpen carries the stored systemError into the report.
 */
#include "bmp/opened_source.h"

#include <cerrno>

namespace bwshade {
namespace {

// The open's errno is its own, not one left from before.
const char* ClearingErrno(const char* path) {
  errno = 0;
  return path;
}

}  // namespace

// Members are initialised in declaration order, so the path is opened, with errno cleared while
// its argument is evaluated, before file takes the handle.
OpenedSource::OpenedSource(const char* path)
    : opened(ClearingErrno(path), "rb"), file(opened.Get()), memory(nullptr, 0) {
  if (opened.IsOpen()) {
    source = &file;
  } else {
    systemError = path == nullptr ? ENOENT : errno;
  }
}

OpenedSource::OpenedSource(const std::uint8_t* data, std::size_t size)
    : opened(nullptr, "rb"), file(nullptr), memory(data, data != nullptr ? size : 0) {
  // Null data of size 0 counts as an open, empty source.
  if (data != nullptr || size == 0) source = &memory;
}

OpenedSource::OpenedSource(std::FILE* stream)
    : opened(nullptr, "rb"), file(stream), memory(nullptr, 0) {
  if (stream != nullptr) {
    source = &file;
  } else {
    systemError = EBADF;
  }
}

LoadReport OpenedSource::CannotOpen(BmpDialect dialect) const {
  LoadReport report;
  report.outcome = LoadOutcome::kCannotOpen;
  report.systemError = systemError;
  report.dialect = dialect;
  return report;
}

}  // namespace bwshade
