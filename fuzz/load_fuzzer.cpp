// Bytes are loaded from memory, saved at every depth and loaded back, then rescaled.
// Besides crashes and sanitizer reports it checks what must hold for any input: the load agrees
// with the header judgement, an image is always within the size limit, a save to a good path
// succeeds, what was saved loads back as the pixels the depth can hold, and the load's report
// agrees with its result.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bwshade/bmp_format.h"
#include "bwshade/image.h"
#include "fuzz_support.h"

namespace {

using bwshade::HeaderVerdict;
using bwshade::LoadOutcome;
using bwshade::LoadReport;
using bwshade::Pixel;
using bwshade::RasterImage;
using bwshade::fuzz::Fail;

constexpr std::int64_t kMaxLoadedPixels = std::int64_t{1} << 20;
// Saving at 8 bits searches 256 colours per pixel, so the save chain runs on small images only.
constexpr std::int64_t kMaxSavedPixels = std::int64_t{1} << 12;

std::int64_t Area(const RasterImage& image) { return std::int64_t{image.Width()} * image.Height(); }

void CheckInvariants(const RasterImage& image) {
  if (!bwshade::IsStorableSize(image.Width(), image.Height())) Fail("the image is storable");
  const int depth = image.BitDepth();
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) {
    Fail("the depth is supported");
  }
}

// The pixel that a save at the image's depth followed by a load gives back.
Pixel SavedForm(const RasterImage& image, int x, int y) {
  const Pixel pixel = image.PixelAt(x, y);
  switch (image.BitDepth()) {
    case 16: {
      const auto top5 = [](std::uint8_t value) { return static_cast<std::uint8_t>(value & 0xF8); };
      return Pixel{top5(pixel.blue), top5(pixel.green), top5(pixel.red), 0};
    }
    case 24:
      return Pixel{pixel.blue, pixel.green, pixel.red, 0};
    case 32:
      return pixel;
    default:
      return image.PaletteEntry(image.NearestPaletteIndex(pixel));
  }
}

bool SamePixel(Pixel a, Pixel b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

void CheckSaveRoundTrip(RasterImage& image) {
  std::vector<std::uint8_t> saved;
  if (!image.SaveToMemory(saved)) Fail("a save to memory succeeds");
  RasterImage reloaded;
  LoadReport report;
  if (!reloaded.LoadFromMemory(saved.data(), saved.size(), report) ||
      report.outcome != LoadOutcome::kLoaded) {
    Fail("a saved file loads in full");
  }
  if (reloaded.Width() != image.Width() || reloaded.Height() != image.Height() ||
      reloaded.BitDepth() != image.BitDepth()) {
    Fail("a saved file loads with its size and depth");
  }
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      if (!SamePixel(reloaded.PixelAt(x, y), SavedForm(image, x, y))) {
        Fail("a saved file loads with the pixels its depth holds");
      }
    }
  }
}

constexpr std::int64_t kMaxRescaledPixels = std::int64_t{1} << 20;

// About the area that Rescale will produce, so that runs asking for huge images are skipped.
double RescaledArea(const RasterImage& image, char mode, int n) {
  const double width = image.Width();
  const double height = image.Height();
  const double side = n;
  switch (mode) {
    case 'P':
    case 'p':
      return width * height * side * side / 10000.0;
    case 'W':
    case 'w':
      return side * side * height / width;
    case 'H':
    case 'h':
      return side * side * width / height;
    default:
      return side * side * (width > height ? height / width : width / height);
  }
}

// Mode and size come from the last two bytes. A refused rescale must leave the size alone; an
// accepted one gives a 24-bit image that saves.
void CheckRescale(RasterImage& image, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  static constexpr char kModes[] = {'P', 'W', 'H', 'F', 'p', 'w', 'h', 'f', 'x', '\0'};
  const std::size_t modeIndex = data[size - 1] % sizeof kModes;
  const char mode = kModes[modeIndex];
  const bool knownMode = modeIndex < 8;
  const int n = static_cast<int>(data[size - 2]) - 16;
  if (RescaledArea(image, mode, n) > static_cast<double>(kMaxRescaledPixels)) return;
  const int widthBefore = image.Width();
  const int heightBefore = image.Height();
  if (!bwshade::Rescale(image, mode, n)) {
    if (image.Width() != widthBefore || image.Height() != heightBefore) {
      Fail("a refused rescale leaves the size");
    }
    return;
  }
  if (!knownMode) Fail("an unknown mode is refused");
  CheckInvariants(image);
  if (image.BitDepth() != 24) Fail("a rescaled image has 24 bits");
  std::vector<std::uint8_t> saved;
  if (!image.SaveToMemory(saved)) Fail("a rescaled image saves");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (bwshade::fuzz::AnnouncesLargeImage(data, size, kMaxLoadedPixels)) return -1;

  RasterImage image;
  LoadReport report;
  const bool loaded = image.LoadFromMemory(data, size, report);
  CheckInvariants(image);
  if (loaded != (bwshade::InspectBmpMemory(data, size) == HeaderVerdict::kAccepted)) {
    Fail("the load agrees with the header judgement");
  }
  if (loaded != report.Loaded()) Fail("the report agrees with the load");
  if (!loaded || Area(image) > kMaxSavedPixels) return 0;
  for (const int depth : {1, 4, 8, 16, 24, 32}) {
    if (!image.ChangeBitDepth(depth)) Fail("every supported depth can be set");
    CheckSaveRoundTrip(image);
  }
  CheckRescale(image, data, size);
  return 0;
}
