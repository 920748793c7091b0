// Header queries in the load's own words: the reader of a load reads the headers, tables and
// masks and stops before the first pixel row.
#include <cerrno>

#include "bmp/bmp_reader.h"
#include "bmp/file_stream.h"
#include "bwshade/bmp_format.h"

namespace bwshade {
namespace {

LoadReport InspectSource(ByteSource& source, const LoadOptions& options) {
  BmpReader reader(source, options);
  return reader.ReadHeaders();
}

LoadReport CannotOpen(int systemError, const LoadOptions& options) {
  LoadReport report;
  report.outcome = LoadOutcome::kCannotOpen;
  report.systemError = systemError;
  report.dialect = options.dialect;
  return report;
}

}  // namespace

LoadReport InspectBmpFile(const char* path, const LoadOptions& options) {
  errno = 0;
  FileStream stream(path, "rb");
  if (!stream.IsOpen()) return CannotOpen(path == nullptr ? ENOENT : errno, options);
  FileSource source(stream.Get());
  return InspectSource(source, options);
}

LoadReport InspectBmpMemory(const std::uint8_t* data, std::size_t size,
                            const LoadOptions& options) {
  if (data == nullptr && size > 0) return CannotOpen(0, options);
  MemorySource source(data, size);
  return InspectSource(source, options);
}

}  // namespace bwshade
