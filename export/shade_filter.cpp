#include "export/shade_filter.h"

#include <cstdint>
#include <cstring>

#include "bmp/cpu_features.h"

#if defined(BWSHADE_X86_KERNELS)
#include <immintrin.h>
#endif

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

// Where byte shuffles are instructions (x86-64's clones, which the baseline would only reach by
// emulation, and ARM's NEON), 16 three-byte pixels are split into their channels, summed as 16-bit
// lanes and whitened through a mask spread back over their 48 bytes.
#if defined(BWSHADE_X86_KERNELS) || (defined(__GNUC__) && defined(__ARM_NEON))
#define BWSHADE_SHUFFLED_BGR 1

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));
using Mask16 = std::int16_t __attribute__((vector_size(32)));
using ByteMask16 = std::int8_t __attribute__((vector_size(16)));

constexpr int kBgrGroup = 16;

BWSHADE_ALWAYS_INLINE Bytes16 Blues(Bytes16 a, Bytes16 b, Bytes16 c) {
  const Bytes16 first =
      __builtin_shufflevector(a, b, 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0);
  return __builtin_shufflevector(first, c, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 20, 23, 26, 29);
}

BWSHADE_ALWAYS_INLINE Bytes16 Greens(Bytes16 a, Bytes16 b, Bytes16 c) {
  const Bytes16 first =
      __builtin_shufflevector(a, b, 1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0);
  return __builtin_shufflevector(first, c, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27, 30);
}

BWSHADE_ALWAYS_INLINE Bytes16 Reds(Bytes16 a, Bytes16 b, Bytes16 c) {
  const Bytes16 first =
      __builtin_shufflevector(a, b, 2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0);
  return __builtin_shufflevector(first, c, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 19, 22, 25, 28, 31);
}

// Whitens the bright ones of 16 pixels at bytes; true when one of them was left to the formula.
BWSHADE_ALWAYS_INLINE bool ShadeBgrGroup(std::uint8_t* bytes) {
  Bytes16 a, b, c;
  std::memcpy(&a, bytes, sizeof a);
  std::memcpy(&b, bytes + 16, sizeof b);
  std::memcpy(&c, bytes + 32, sizeof c);
  // Sixteen-bit lanes live only inside this function: passed between functions they would
  // change the calling convention with the processor's version.
  const Lanes16 sum = 3 * __builtin_convertvector(Reds(a, b, c), Lanes16) +
                      6 * __builtin_convertvector(Greens(a, b, c), Lanes16) +
                      __builtin_convertvector(Blues(a, b, c), Lanes16);
  const Mask16 bright = sum > static_cast<std::uint16_t>(kTenfoldThreshold);
  const Mask16 ties = sum == static_cast<std::uint16_t>(kTenfoldThreshold);
  const auto mask = reinterpret_cast<Bytes16>(__builtin_convertvector(bright, ByteMask16));
  a |= __builtin_shufflevector(mask, mask, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  b |= __builtin_shufflevector(mask, mask, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  c |= __builtin_shufflevector(mask, mask, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15,
                               15, 15);
  std::memcpy(bytes, &a, sizeof a);
  std::memcpy(bytes + 16, &b, sizeof b);
  std::memcpy(bytes + 32, &c, sizeof c);
  const auto tieBytes = reinterpret_cast<Bytes16>(__builtin_convertvector(ties, ByteMask16));
  std::uint64_t halves[2];
  std::memcpy(halves, &tieBytes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

BWSHADE_ALWAYS_INLINE void ShadeDecidedBgr(PackedPixels<3> pixels, int count, bool& tie) {
  bool groupTie = false;
  int i = 0;
  for (; i + kBgrGroup <= count; i += kBgrGroup) groupTie |= ShadeBgrGroup(pixels.At(i));
  ShadeDecidedPixels(PackedPixels<3>{pixels.At(i)}, count - i, tie);
  tie = tie || groupTie;
}

#endif

// Pixel i's sum is exactly the threshold: the double formula decides.
template <int kStride>
void ShadeTie(PackedPixels<kStride> pixels, int i) {
  const std::uint8_t* bytes = pixels.At(i);
  pixels.WhitenIf(i, IsBright(Pixel{bytes[0], bytes[1], bytes[2], 0}));
}

template <int kStride>
void ShadeTies(PackedPixels<kStride> pixels, int count) {
  for (int i = 0; i < count; ++i) {
    if (pixels.Brightness(i) == kTenfoldThreshold) ShadeTie(pixels, i);
  }
}

// Always inlined, so that each processor's version of a caller holds the kernel built for it.
template <int kStride>
BWSHADE_ALWAYS_INLINE void ShadeRun(std::uint8_t* bytes, int count) {
  for (int start = 0; start < count; start += kChunkPixels) {
    const int length = count - start < kChunkPixels ? count - start : kChunkPixels;
    const PackedPixels<kStride> chunk{bytes + kStride * start};
    bool tie = false;
#if defined(BWSHADE_SHUFFLED_BGR)
    if constexpr (kStride == 3) {
      ShadeDecidedBgr(chunk, length, tie);
    } else {
      ShadeDecidedPixels(chunk, length, tie);
    }
#else
    ShadeDecidedPixels(chunk, length, tie);
#endif
    if (tie) ShadeTies(chunk, length);
  }
}

#if defined(BWSHADE_X86_KERNELS)
#define BWSHADE_AVX2 __attribute__((target("avx2"), always_inline)) inline

// AVX2 works on 32 three-byte pixels as two lanes of 16 (96 bytes: each third of the lanes holds
// 16 bytes of the first half and the same 16 of the second). Per lane, four pixels at a time are
// widened to words (blue, green, red, zero) and summed by multiply-adds, which leaves the shuffle
// unit only the widening and the spreading of the answer back over the bytes.
BWSHADE_AVX2 __m256i LoadLanes(const std::uint8_t* bytes) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 48));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

BWSHADE_AVX2 void StoreLanes(std::uint8_t* bytes, __m256i lanes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm256_castsi256_si128(lanes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 48), _mm256_extracti128_si256(lanes, 1));
}

BWSHADE_AVX2 __m256i LaneBytes(__m128i pattern) { return _mm256_broadcastsi128_si256(pattern); }

// The tenfold brightness of the four pixels at bytes kFirst to kFirst + 11 of each lane.
template <char kFirst>
BWSHADE_AVX2 __m256i TenfoldSums(__m256i lanes) {
  const __m256i widen = LaneBytes(_mm_setr_epi8(
      kFirst, kFirst + 1, kFirst + 2, -1, kFirst + 3, kFirst + 4, kFirst + 5, -1, kFirst + 6,
      kFirst + 7, kFirst + 8, -1, kFirst + 9, kFirst + 10, kFirst + 11, -1));
  const __m256i weights = _mm256_set1_epi32(0x00030601);  // blue 1, green 6, red 3
  const __m256i pairs = _mm256_maddubs_epi16(_mm256_shuffle_epi8(lanes, widen), weights);
  return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

BWSHADE_AVX2 __m256i Above(__m256i sums) {
  return _mm256_cmpgt_epi32(sums, _mm256_set1_epi32(static_cast<int>(kTenfoldThreshold)));
}

BWSHADE_AVX2 __m256i Tied(__m256i sums) {
  return _mm256_cmpeq_epi32(sums, _mm256_set1_epi32(static_cast<int>(kTenfoldThreshold)));
}

// Bit 8 i + 4 lane + k of the answer stands for pixel 16 lane + 4 i + k, the kth of sums[i]'s
// lane; movemask reads the lanes' signs without the shuffle unit.
BWSHADE_AVX2 std::uint32_t TieBits(const __m256i (&sums)[4]) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const auto signs = _mm256_movemask_ps(_mm256_castsi256_ps(Tied(sums[i])));
    bits |= static_cast<std::uint32_t>(signs) << (8 * i);
  }
  return bits;
}

int TiedPixel(int bit) { return 16 * ((bit >> 2) & 1) + 4 * (bit >> 3) + (bit & 3); }

// Whitens the bright ones of the 32 pixels at bytes; answers those left to the formula as
// TieBits does.
BWSHADE_AVX2 std::uint32_t ShadeBgrLanes(std::uint8_t* bytes) {
  __m256i a = LoadLanes(bytes);
  __m256i b = LoadLanes(bytes + 16);
  __m256i c = LoadLanes(bytes + 32);
  const __m256i sums[4] = {TenfoldSums<0>(a), TenfoldSums<0>(_mm256_alignr_epi8(b, a, 12)),
                           TenfoldSums<0>(_mm256_alignr_epi8(c, b, 8)), TenfoldSums<4>(c)};
  const __m256i mask = _mm256_packs_epi16(_mm256_packs_epi32(Above(sums[0]), Above(sums[1])),
                                          _mm256_packs_epi32(Above(sums[2]), Above(sums[3])));
  a = _mm256_or_si256(
      a, _mm256_shuffle_epi8(
             mask, LaneBytes(_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5))));
  b = _mm256_or_si256(
      b, _mm256_shuffle_epi8(
             mask, LaneBytes(_mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10))));
  c = _mm256_or_si256(
      c, _mm256_shuffle_epi8(mask, LaneBytes(_mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13,
                                                           14, 14, 14, 15, 15, 15))));
  StoreLanes(bytes, a);
  StoreLanes(bytes + 16, b);
  StoreLanes(bytes + 32, c);
  return TieBits(sums);
}

__attribute__((target("avx2"))) void ShadeBgrBytesAvx2(std::uint8_t* bytes, int count) {
  constexpr int kLanePixels = 32;
  int i = 0;
  for (; i + kLanePixels <= count; i += kLanePixels) {
    const PackedPixels<3> group{bytes + 3 * i};
    for (std::uint32_t ties = ShadeBgrLanes(group.bytes); ties != 0; ties &= ties - 1) {
      ShadeTie(group, TiedPixel(__builtin_ctz(ties)));
    }
  }
  ShadeRun<3>(bytes + 3 * i, count - i);
}

// Three-byte pixels become vectors only with byte shuffles, which x86-64's baseline only
// emulates.
__attribute__((target("ssse3"))) void ShadeBgrBytesSsse3(std::uint8_t* bytes, int count) {
  ShadeRun<3>(bytes, count);
}
#endif

void ShadeBgrBytesBaseline(std::uint8_t* bytes, int count) { ShadeRun<3>(bytes, count); }

using BgrShader = void (*)(std::uint8_t*, int);

const KernelForm<BgrShader> kBgrShaders[] = {
    {VectorLevel::kBaseline, ShadeBgrBytesBaseline},
#if defined(BWSHADE_X86_KERNELS)
    {VectorLevel::kSsse3, ShadeBgrBytesSsse3},
    {VectorLevel::kAvx2, ShadeBgrBytesAvx2},
#endif
};

}  // namespace

void ShadePixels(Pixel* pixels, int count) {
  ShadeRun<4>(reinterpret_cast<std::uint8_t*>(pixels), count);
}

void ShadeBgrBytes(std::uint8_t* bytes, int count) {
  static const auto forms = FormsByLevel(kBgrShaders);
  FormNow(forms)(bytes, count);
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
