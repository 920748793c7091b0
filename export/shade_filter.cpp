#include "export/shade_filter.h"

#include <cstdint>
#include <cstring>

// The filter reads each pixel as one word with blue in its low byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the shade filter assumes little-endian pixel words"
#endif

namespace bwshade {
namespace {

constexpr std::uint32_t kColourBits = 0x00FFFFFF;  // blue, green and red of a pixel word
// 3 red + 6 green + blue is ten times the brightness in exact arithmetic, and the double formula
// strays from the exact value by less than 1e-12. So a sum above 1280 is at least 128.1 and
// bright, one below is at most 127.9 and dark, and only an exact 128 can fall either way in
// doubles: those few pixels take the formula itself. A test checks all 2^24 colours.
constexpr std::uint32_t kTenfoldThreshold = 1280;
// Pixels per chunk: long enough to be worked on as vectors, short enough that the rare chunk
// holding a tie costs little to go over again.
constexpr int kChunkPixels = 32;

std::uint32_t PixelWord(const Pixel& pixel) {
  std::uint32_t word;
  std::memcpy(&word, &pixel, sizeof word);
  return word;
}

std::uint32_t TenfoldBrightness(std::uint32_t word) {
  return 3 * ((word >> 16) & 0xFF) + 6 * ((word >> 8) & 0xFF) + (word & 0xFF);
}

// Whitens the bright pixels of count pixels, setting tie when a sum of exactly 1280 was left
// for the double formula to decide.
void ShadeDecidedPixels(Pixel* pixels, int count, bool& tie) {
  std::uint32_t ties = 0;
  for (int i = 0; i < count; ++i) {
    std::uint32_t word = PixelWord(pixels[i]);
    const std::uint32_t sum = TenfoldBrightness(word);
    word |= sum > kTenfoldThreshold ? kColourBits : 0;
    ties |= sum == kTenfoldThreshold ? 1 : 0;
    std::memcpy(&pixels[i], &word, sizeof word);
  }
  tie = ties != 0;
}

void ShadeTies(Pixel* pixels, int count) {
  for (int i = 0; i < count; ++i) {
    Pixel& pixel = pixels[i];
    if (TenfoldBrightness(PixelWord(pixel)) == kTenfoldThreshold && IsBright(pixel)) {
      pixel.blue = pixel.green = pixel.red = 255;
    }
  }
}

}  // namespace

void ShadePixels(Pixel* pixels, int count) {
  for (int start = 0; start < count; start += kChunkPixels) {
    const int length = count - start < kChunkPixels ? count - start : kChunkPixels;
    bool tie = false;
    ShadeDecidedPixels(pixels + start, length, tie);
    if (tie) ShadeTies(pixels + start, length);
  }
}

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
  for (int x = 0; x < width - 1; ++x) ShadePixels(image.ColumnPixels(x), height - 1);
}

}  // namespace bwshade
