#include "export/shade_filter.h"

#include <cstdint>
#include <cstring>

// The filter reads each pixel as one word with blue in its low byte.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the shade filter assumes little-endian pixel words"
#endif

#if defined(__GNUC__) || defined(__clang__)
#define BWSHADE_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define BWSHADE_ALWAYS_INLINE inline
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

std::uint32_t TenfoldBrightness(std::uint32_t blue, std::uint32_t green, std::uint32_t red) {
  return 3 * red + 6 * green + blue;
}

// Pixels of kStride bytes each, blue, green and red first: 4 for whole pixels, 3 for the rows of
// a 24-bit file, which the export shades where they lie.
template <int kStride>
struct PackedPixels {
  std::uint8_t* bytes;

  std::uint8_t* At(int i) const { return bytes + kStride * i; }
  static std::uint32_t Word(const std::uint8_t* pixel) {
    std::uint32_t word;
    std::memcpy(&word, pixel, sizeof word);
    return word;
  }
  std::uint32_t Brightness(int i) const {
    const std::uint8_t* pixel = At(i);
    if constexpr (kStride == 4) {
      const std::uint32_t word = Word(pixel);
      return TenfoldBrightness(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
    } else {
      return TenfoldBrightness(pixel[0], pixel[1], pixel[2]);
    }
  }
  // Branch-free, so that runs of pixels are worked on as vectors.
  void WhitenIf(int i, bool bright) const {
    std::uint8_t* pixel = At(i);
    if constexpr (kStride == 4) {
      const std::uint32_t word = Word(pixel) | (kColourBits & (0u - static_cast<unsigned>(bright)));
      std::memcpy(pixel, &word, sizeof word);
    } else {
      // A mask computed, not chosen, keeps the loop free of branches for the vectoriser.
      const auto mask = static_cast<std::uint8_t>(0u - static_cast<unsigned>(bright));
      pixel[0] |= mask;
      pixel[1] |= mask;
      pixel[2] |= mask;
    }
  }
};

// Whitens the bright pixels of count pixels, setting tie when a sum of exactly 1280 was left
// for the double formula to decide.
template <int kStride>
BWSHADE_ALWAYS_INLINE void ShadeDecidedPixels(PackedPixels<kStride> pixels, int count, bool& tie) {
  std::uint32_t ties = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t sum = pixels.Brightness(i);
    pixels.WhitenIf(i, sum > kTenfoldThreshold);
    ties |= sum == kTenfoldThreshold ? 1 : 0;
  }
  tie = ties != 0;
}

template <int kStride>
void ShadeTies(PackedPixels<kStride> pixels, int count) {
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* bytes = pixels.At(i);
    const Pixel pixel{bytes[0], bytes[1], bytes[2], 0};
    pixels.WhitenIf(i, pixels.Brightness(i) == kTenfoldThreshold && IsBright(pixel));
  }
}

// Always inlined, so that each processor's version of a caller holds the kernel built for it.
template <int kStride>
BWSHADE_ALWAYS_INLINE void ShadeRun(std::uint8_t* bytes, int count) {
  for (int start = 0; start < count; start += kChunkPixels) {
    const int length = count - start < kChunkPixels ? count - start : kChunkPixels;
    const PackedPixels<kStride> chunk{bytes + kStride * start};
    bool tie = false;
    ShadeDecidedPixels(chunk, length, tie);
    if (tie) ShadeTies(chunk, length);
  }
}

}  // namespace

void ShadePixels(Pixel* pixels, int count) {
  ShadeRun<4>(reinterpret_cast<std::uint8_t*>(pixels), count);
}

// Three-byte pixels become vectors only with byte shuffles, which x86-64's baseline lacks: where
// the loader can choose (ELF), a version for processors that have them is picked at load time.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target_clones("avx2", "ssse3", "default")))
#endif
void ShadeBgrBytes(std::uint8_t* bytes, int count) {
  ShadeRun<3>(bytes, count);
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

void ShadeRow(Pixel* row, int y, int width, int height) {
  if (y != height - 1) ShadePixels(row, width - 1);
}

void ApplyBWShade(RasterImage& image) {
  const int width = image.Width();
  const int height = image.Height();
  image.ChangeBitDepth(1);
  for (int x = 0; x < width - 1; ++x) ShadePixels(image.ColumnPixels(x), height - 1);
}

}  // namespace bwshade
