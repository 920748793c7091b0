// Header queries in the load's own words: the reader of a load reads the headers, tables and
// masks and stops before the first pixel row.
#include "bmp/bmp_reader.h"
#include "bmp/opened_source.h"
#include "bwshade/bmp_format.h"

namespace bwshade {
namespace {

LoadReport InspectSource(OpenedSource& opened, const LoadOptions& options) {
  if (!opened.IsOpen()) return opened.CannotOpen(options.dialect);
  BmpReader reader(opened.Source(), options);
  return reader.ReadHeaders();
}

}  // namespace

LoadReport InspectBmpFile(const char* path, const LoadOptions& options) {
  OpenedSource opened(path);
  return InspectSource(opened, options);
}

LoadReport InspectBmpMemory(const std::uint8_t* data, std::size_t size,
                            const LoadOptions& options) {
  OpenedSource opened(data, size);
  return InspectSource(opened, options);
}

}  // namespace bwshade
