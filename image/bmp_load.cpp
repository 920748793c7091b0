// Loading an image: the reader decodes the file's rows straight into the image's columns.
#include <algorithm>

#include "bmp/bit_depths.h"
#include "bmp/bmp_reader.h"
#include "bmp/opened_source.h"
#include "bwshade/raster_image.h"
#include "image/column_rows.h"

namespace bwshade {

// Failed loads end here, except on a wrong signature, so the caller finds a 1 by 1 image at 1 bit
// and not a half-filled picture.
void RasterImage::ResetAfterFailedLoad() {
  Resize(1, 1);
  ChangeBitDepth(1);
}

bool RasterImage::LoadFromFile(const char* path) {
  LoadReport report;
  return LoadFromFile(path, report);
}

// Only the dialect is the caller's choice here; the size limit is kMaxImagePixels.
bool RasterImage::LoadFromFile(const char* path, LoadReport& report, BmpDialect dialect) {
  return LoadFromFile(path, report, LoadOptions{dialect, kMaxImagePixels});
}

bool RasterImage::LoadFromFile(const char* path, LoadReport& report, const LoadOptions& options) {
  OpenedSource opened(path);
  return LoadFrom(opened, report, options);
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
  OpenedSource opened(data, size);
  return LoadFrom(opened, report, options);
}

// Reads headers, then sizes the image, decodes the rows into it and copies the colour table last.
// True means a picture is held, not that it is whole: rows cut short also return true, and only
// the report tells.
bool RasterImage::LoadFrom(OpenedSource& opened, LoadReport& report, const LoadOptions& options) {
  if (!opened.IsOpen()) {
    report = opened.CannotOpen(options.dialect);
    ResetAfterFailedLoad();
    return false;
  }
  BmpReader reader(opened.Source(), options, kWholeImageBufferBytes);
  report = reader.ReadHeaders();
  // A wrong signature leaves the image as it was.
  if (report.outcome == LoadOutcome::kNotBmp) return false;
  const BmpLayout& layout = reader.Layout();
  // Runs before the outcome is tested, so a picture refused after complete headers has already
  // replaced the resolution.
  if (reader.HeadersComplete()) {
    xResolution = layout.xResolution;
    yResolution = layout.yResolution;
  }
  // A failed depth change skips the reallocation; either failure counts as out of memory.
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
  // The earlier copy dates from the headers; reading the rows may since have changed the outcome
  // and rowsPresent.
  report = reader.Report();
  if (report.outcome == LoadOutcome::kOutOfMemory) {
    ResetAfterFailedLoad();
    return false;
  }
  // bitDepth is already the new depth here, so deeper pictures, such as 24-bit ones, skip the
  // copy.
  if (IsIndexedDepth(bitDepth)) std::copy(layout.palette, layout.palette + PaletteSize(), palette);
  return true;
}

}  // namespace bwshade
