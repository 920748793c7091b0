// The library's one export.
#include "bwshade/bwshade.h"
#include "bwshade/raster_image.h"
#include "export/path_conversion.h"
#include "export/shade_filter.h"

namespace {

constexpr int kDone = 999;

void ConvertToShade(const wchar_t* inputPath, const wchar_t* outputPath) {
  bwshade::RasterImage image;
  // Failures are not examined: whatever the load leaves behind is filtered and saved.
  const auto narrowInput = bwshade::ToNarrowPath(inputPath);
  image.LoadFromFile(narrowInput.get());
  bwshade::ApplyBWShade(image);
  image.ChangeBitDepth(24);
  const auto narrowOutput = bwshade::ToNarrowPath(outputPath);
  image.SaveToFile(narrowOutput.get());
}

}  // namespace

extern "C" int BMP2BWShade(const wchar_t* inputPath, const wchar_t* outputPath) {
  // Nothing may unwind into a C host, whatever the platform's allocator does.
  try {
    ConvertToShade(inputPath, outputPath);
  } catch (...) {
  }
  return kDone;
}
