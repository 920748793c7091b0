#include "export/shade_filter.h"

namespace bwshade {

bool IsBright(const Pixel& pixel) {
  // Each step is one rounded double operation; the build forbids contraction into fused
  // multiply-adds, which would move results across the threshold (grey 128 must stay 127).
  const double redPart = pixel.red * 0.3;
  const double greenPart = pixel.green * 0.6;
  const double redGreen = redPart + greenPart;
  const double bluePart = pixel.blue * 0.1;
  const double brightness = redGreen + bluePart;
  return static_cast<int>(brightness) > 127;
}

void ApplyBWShade(RasterImage& image) {
  const int width = image.Width();
  const int height = image.Height();
  image.ChangeBitDepth(1);
  for (int x = 0; x < width - 1; ++x) {
    Pixel* column = image.ColumnPixels(x);
    for (int y = 0; y < height - 1; ++y) {
      Pixel& pixel = column[y];
      if (IsBright(pixel)) pixel.blue = pixel.green = pixel.red = 255;
    }
  }
}

}  // namespace bwshade
