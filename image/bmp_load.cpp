// Loading an image: the reader decodes the file's rows straight into the image's columns.
#include <algorithm>
#include <cerrno>

#include "bmp/bit_depths.h"
#include "bmp/bmp_reader.h"
#include "bmp/file_stream.h"
#include "bwshade/raster_image.h"
#include "image/column_rows.h"

namespace bwshade {

void RasterImage::ResetAfterFailedLoad() {
  Resize(1, 1);
  ChangeBitDepth(1);
}

bool RasterImage::FailToOpen(int systemError, LoadReport& report, BmpDialect dialect) {
  report = LoadReport{};
  report.outcome = LoadOutcome::kCannotOpen;
  report.systemError = systemError;
  report.dialect = dialect;
  ResetAfterFailedLoad();
  return false;
}

bool RasterImage::LoadFromFile(const char* path) {
  LoadReport report;
  return LoadFromFile(path, report);
}

bool RasterImage::LoadFromFile(const char* path, LoadReport& report, BmpDialect dialect) {
  return LoadFromFile(path, report, LoadOptions{dialect, kMaxImagePixels});
}

bool RasterImage::LoadFromFile(const char* path, LoadReport& report, const LoadOptions& options) {
  errno = 0;
  FileStream stream(path, "rb");
  if (!stream.IsOpen())
    return FailToOpen(path == nullptr ? ENOENT : errno, report, options.dialect);
  FileSource source(stream.Get());
  return LoadFrom(source, report, options);
}

bool RasterImage::LoadFromMemory(const std::uint8_t* data, std::size_t size) {
  LoadReport report;
  return LoadFromMemory(data, size, report);
}

bool RasterImage::LoadFromMemory(const std::uint8_t* data, std::size_t size, LoadReport& report,
                                 BmpDialect dialect) {
  return LoadFromMemory(data, size, report, LoadOptions{dialect, kMaxImagePixels});
}

bool RasterImage::LoadFromMemory(const std::uint8_t* data, std::size_t size, LoadReport& report,
                                 const LoadOptions& options) {
  if (data == nullptr && size > 0) return FailToOpen(0, report, options.dialect);
  MemorySource source(data, size);
  return LoadFrom(source, report, options);
}

bool RasterImage::LoadFrom(ByteSource& source, LoadReport& report, const LoadOptions& options) {
  BmpReader reader(source, options, kWholeImageBufferBytes);
  report = reader.ReadHeaders();
  // A wrong signature leaves the image as it was.
  if (report.outcome == LoadOutcome::kNotBmp) return false;
  const BmpLayout& layout = reader.Layout();
  if (reader.HeadersComplete()) {
    xResolution = layout.xResolution;
    yResolution = layout.yResolution;
  }
  if (report.outcome == LoadOutcome::kLoaded &&
      (!ChangeBitDepth(layout.bitDepth) || !Reallocate(layout.width, layout.height))) {
    report.outcome = LoadOutcome::kOutOfMemory;
  }
  ImageColumns columns(*this);
  if (report.outcome == LoadOutcome::kLoaded && !ReadIntoColumns(reader, columns)) {
    report.outcome = LoadOutcome::kOutOfMemory;
  }
  if (report.outcome != LoadOutcome::kLoaded) {
    ResetAfterFailedLoad();
    return false;
  }
  report = reader.Report();
  if (report.outcome == LoadOutcome::kOutOfMemory) {
    ResetAfterFailedLoad();
    return false;
  }
  if (IsIndexedDepth(bitDepth)) std::copy(layout.palette, layout.palette + PaletteSize(), palette);
  return true;
}

}  // namespace bwshade
