// Resolution in pixels per metre, read and set in whole dots per inch.
#include <climits>

#include "bwshade/raster_image.h"

namespace bwshade {
namespace {

constexpr int kUnsetReadsAs = 3780;  // 96 dots per inch, what a save writes for an unset value
constexpr double kMetresPerInch = 0.0254;
constexpr double kInchesPerMetre = 39.37007874015748;

int DpiOf(int& resolution) {
  if (resolution == 0) resolution = kUnsetReadsAs;
  return static_cast<int>(resolution * kMetresPerInch);
}

// Truncation toward zero; a value beyond the 32-bit range saturates instead of being undefined.
int PixelsPerMetre(int dpi) {
  const double resolution = dpi * kInchesPerMetre;
  if (resolution >= -static_cast<double>(INT_MIN)) return INT_MAX;
  if (resolution <= static_cast<double>(INT_MIN) - 1.0) return INT_MIN;
  return static_cast<int>(resolution);
}

}  // namespace

int RasterImage::HorizontalDpi() { return DpiOf(xResolution); }
int RasterImage::VerticalDpi() { return DpiOf(yResolution); }

void RasterImage::SetResolutionDpi(int horizontalDpi, int verticalDpi) {
  xResolution = PixelsPerMetre(horizontalDpi);
  yResolution = PixelsPerMetre(verticalDpi);
}

// The copy's resolution as the source's dots per inch give it, read from copies of the source's
// values so that the source stays untouched.
void RasterImage::CopyResolutionOf(const RasterImage& source) {
  int horizontal = source.xResolution;
  int vertical = source.yResolution;
  SetResolutionDpi(DpiOf(horizontal), DpiOf(vertical));
}

int RasterImage::HorizontalResolution() const { return xResolution; }
int RasterImage::VerticalResolution() const { return yResolution; }

}  // namespace bwshade
