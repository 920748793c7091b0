// The sizes follow Pillow's expressions operation by operation in doubles, Python's round
// included, so that they agree with it to the pixel.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bwshade/fit.h"
#include "image/storage_access.h"
#include "utilities/resample_image.h"

namespace bwshade {
namespace {

// Python's round of a non-negative double: to the nearest integer, halves to the even one.
int RoundHalfEven(double value) {
  const double whole = std::floor(value);
  const double rest = value - whole;
  const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0);
  return static_cast<int>(up ? whole + 1.0 : whole);
}

double Ratio(int a, int b) { return static_cast<double>(a) / static_cast<double>(b); }

// The resampled picture at its place on the background, the canvas then taking its place.
void PlaceOnCanvas(RasterImage& image, RasterImage& canvas, const PaddedFit& fit,
                   const Pixel& background) {
  for (int x = 0; x < canvas.Width(); ++x) {
    Pixel* column = canvas.ColumnPixels(x);
    std::fill(column, column + canvas.Height(), background);
    if (x >= fit.left && x < fit.left + fit.width) {
      std::memcpy(column + fit.top, image.ColumnPixels(x - fit.left),
                  static_cast<std::size_t>(fit.height) * sizeof(Pixel));
    }
  }
  ImageStorageAccess::ExchangePixels(image, canvas);
}

}  // namespace

PaddedFit PaddedPlacement(int width, int height, int boxWidth, int boxHeight) {
  PaddedFit fit{boxWidth, boxHeight, 0, 0};
  const double ratio = Ratio(width, height);
  const double boxRatio = Ratio(boxWidth, boxHeight);
  if (ratio > boxRatio) {
    fit.height = std::max(1, RoundHalfEven(Ratio(height, width) * static_cast<double>(boxWidth)));
  } else if (ratio < boxRatio) {
    fit.width = std::max(1, RoundHalfEven(Ratio(width, height) * static_cast<double>(boxHeight)));
  }
  if (fit.width != boxWidth) {
    fit.left = RoundHalfEven(static_cast<double>(boxWidth - fit.width) * 0.5);
  } else {
    fit.top = RoundHalfEven(static_cast<double>(boxHeight - fit.height) * 0.5);
  }
  return fit;
}

ResampleBox CoveringCrop(int width, int height, int boxWidth, int boxHeight) {
  const double liveWidth = width;
  const double liveHeight = height;
  const double liveRatio = liveWidth / liveHeight;
  const double boxRatio = Ratio(boxWidth, boxHeight);
  double cropWidth = liveWidth;
  double cropHeight = liveHeight;
  if (liveRatio > boxRatio) {
    cropWidth = boxRatio * liveHeight;
  } else if (liveRatio < boxRatio) {
    cropHeight = liveWidth / boxRatio;
  }
  const double left = (liveWidth - cropWidth) * 0.5;
  const double top = (liveHeight - cropHeight) * 0.5;
  return ResampleBox{left, top, left + cropWidth, top + cropHeight};
}

bool FitToBox(RasterImage& image, int width, int height, const FitOptions& options) {
  if (!IsStorableSize(width, height)) return false;
  if (options.crop) {
    ResampleShape shape =
        WholePictureShape(image.Width(), image.Height(), width, height, options.filter);
    shape.box = CoveringCrop(image.Width(), image.Height(), width, height);
    return ResampleImage(image, shape, options.threads);
  }
  const PaddedFit fit = PaddedPlacement(image.Width(), image.Height(), width, height);
  // The canvas first, so that nothing can fail once the picture is resampled.
  RasterImage canvas;
  if (!ImageStorageAccess::ReallocateUnpainted(canvas, width, height)) return false;
  if (!ResampleImage(
          image,
          WholePictureShape(image.Width(), image.Height(), fit.width, fit.height, options.filter),
          options.threads)) {
    return false;
  }
  PlaceOnCanvas(image, canvas, fit, options.background);
  return true;
}

}  // namespace bwshade
