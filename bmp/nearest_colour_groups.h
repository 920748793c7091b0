// The vector part of the nearest colour search: the least distance << 8 | index over groups of
// eight candidates, in plain code, SSE2 (every x86-64 has it) and AVX2 where the processor has it
// on the builds that choose forms (bmp/cpu_features.h), and NEON on AArch64. Inline, so that the
// search's row loop takes them in. Distances are below 2^18, so the keys fit 31 bits and compare
// alike signed or not.
#ifndef BWSHADE_BMP_NEAREST_COLOUR_GROUPS_H
#define BWSHADE_BMP_NEAREST_COLOUR_GROUPS_H

#include <algorithm>
#include <cstdint>

#include "bmp/cpu_features.h"
#include "bwshade/pixel.h"

#if defined(BWSHADE_X86_KERNELS)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#define BWSHADE_GROUPS_NEON 1
#endif

namespace bwshade {

// Eight candidates a channel at a time, as vector lanes take them.
constexpr int kGroupEntries = 8;
struct CandidateGroup {
  std::uint8_t blue[kGroupEntries];
  std::uint8_t green[kGroupEntries];
  std::uint8_t red[kGroupEntries];
  std::uint8_t index[kGroupEntries];
};

// Each search gives the index of least squared distance over count groups, the lowest index among
// equals: the least of distance << 8 | index.
inline std::uint8_t PlainSearch(const CandidateGroup* groups, int count, const Pixel& colour) {
  std::uint32_t best = ~std::uint32_t{0};
  for (int g = 0; g < count; ++g) {
    for (int k = 0; k < kGroupEntries; ++k) {
      const int blue = groups[g].blue[k] - colour.blue;
      const int green = groups[g].green[k] - colour.green;
      const int red = groups[g].red[k] - colour.red;
      const auto distance = static_cast<std::uint32_t>(blue * blue + green * green + red * red);
      best = std::min(best, distance << 8 | groups[g].index[k]);
    }
  }
  return static_cast<std::uint8_t>(best);
}

#if defined(BWSHADE_X86_KERNELS)
// Blue and green side by side in 16-bit lanes, red beside a zero: one multiply-add each gives a
// candidate's two sums in a 32-bit lane.
inline __m128i Sse2Keys(__m128i blueGreen, __m128i redZero, __m128i index, __m128i colourBlueGreen,
                        __m128i colourRed) {
  const __m128i near = _mm_sub_epi16(blueGreen, colourBlueGreen);
  const __m128i far = _mm_sub_epi16(redZero, colourRed);
  const __m128i distance = _mm_add_epi32(_mm_madd_epi16(near, near), _mm_madd_epi16(far, far));
  return _mm_or_si128(_mm_slli_epi32(distance, 8), index);
}

inline __m128i Sse2Min(__m128i a, __m128i b) {
  const __m128i aGreater = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(aGreater, b), _mm_andnot_si128(aGreater, a));
}

inline std::uint8_t Sse2Search(const CandidateGroup* groups, int count, const Pixel& colour) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i colourBlueGreen = _mm_set1_epi32(colour.blue | colour.green << 16);
  const __m128i colourRed = _mm_set1_epi32(colour.red);
  __m128i best = _mm_set1_epi32(0x7FFFFFFF);
  for (int g = 0; g < count; ++g) {
    const __m128i blue =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(groups[g].blue)), zero);
    const __m128i green =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(groups[g].green)), zero);
    const __m128i red =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(groups[g].red)), zero);
    const __m128i index =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(groups[g].index)), zero);
    best = Sse2Min(best, Sse2Keys(_mm_unpacklo_epi16(blue, green), _mm_unpacklo_epi16(red, zero),
                                  _mm_unpacklo_epi16(index, zero), colourBlueGreen, colourRed));
    best = Sse2Min(best, Sse2Keys(_mm_unpackhi_epi16(blue, green), _mm_unpackhi_epi16(red, zero),
                                  _mm_unpackhi_epi16(index, zero), colourBlueGreen, colourRed));
  }
  best = Sse2Min(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = Sse2Min(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(best));
}

__attribute__((target("avx2"))) inline __m128i Avx2Bytes(const std::uint8_t* bytes) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

// All eight candidates in one register, their channels paired as the SSE2 search pairs them.
__attribute__((target("avx2"))) inline std::uint8_t Avx2Search(const CandidateGroup* groups,
                                                               int count, const Pixel& colour) {
  const __m256i colourBlueGreen = _mm256_set1_epi32(colour.blue | colour.green << 16);
  const __m256i colourRed = _mm256_set1_epi32(colour.red);
  __m256i best = _mm256_set1_epi32(0x7FFFFFFF);
  for (int g = 0; g < count; ++g) {
    const __m256i near =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(Avx2Bytes(groups[g].blue),
                                                                Avx2Bytes(groups[g].green))),
                         colourBlueGreen);
    const __m256i far = _mm256_sub_epi16(_mm256_cvtepu8_epi32(Avx2Bytes(groups[g].red)), colourRed);
    const __m256i distance =
        _mm256_add_epi32(_mm256_madd_epi16(near, near), _mm256_madd_epi16(far, far));
    best =
        _mm256_min_epi32(best, _mm256_or_si256(_mm256_slli_epi32(distance, 8),
                                               _mm256_cvtepu8_epi32(Avx2Bytes(groups[g].index))));
  }
  __m128i least = _mm_min_epi32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
  least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<std::uint8_t>(_mm_cvtsi128_si32(least));
}

#elif BWSHADE_GROUPS_NEON
inline uint32x4_t NeonKeys(uint16x4_t blue, uint16x4_t green, uint16x4_t red, uint16x4_t index,
                           const Pixel& colour) {
  const int32x4_t nearBlue = vreinterpretq_s32_u32(vsubl_u16(blue, vdup_n_u16(colour.blue)));
  const int32x4_t nearGreen = vreinterpretq_s32_u32(vsubl_u16(green, vdup_n_u16(colour.green)));
  const int32x4_t nearRed = vreinterpretq_s32_u32(vsubl_u16(red, vdup_n_u16(colour.red)));
  int32x4_t distance = vmulq_s32(nearBlue, nearBlue);
  distance = vmlaq_s32(distance, nearGreen, nearGreen);
  distance = vmlaq_s32(distance, nearRed, nearRed);
  return vorrq_u32(vshlq_n_u32(vreinterpretq_u32_s32(distance), 8), vmovl_u16(index));
}

inline std::uint8_t NeonSearch(const CandidateGroup* groups, int count, const Pixel& colour) {
  uint32x4_t best = vdupq_n_u32(0xFFFFFFFF);
  for (int g = 0; g < count; ++g) {
    const uint16x8_t blue = vmovl_u8(vld1_u8(groups[g].blue));
    const uint16x8_t green = vmovl_u8(vld1_u8(groups[g].green));
    const uint16x8_t red = vmovl_u8(vld1_u8(groups[g].red));
    const uint16x8_t index = vmovl_u8(vld1_u8(groups[g].index));
    best = vminq_u32(best, NeonKeys(vget_low_u16(blue), vget_low_u16(green), vget_low_u16(red),
                                    vget_low_u16(index), colour));
    best = vminq_u32(best, NeonKeys(vget_high_u16(blue), vget_high_u16(green), vget_high_u16(red),
                                    vget_high_u16(index), colour));
  }
  return static_cast<std::uint8_t>(vminvq_u32(best));
}

#endif

using GroupSearch = std::uint8_t (*)(const CandidateGroup* groups, int count, const Pixel& colour);

// Every search this machine runs, the plain one first; count of them in count.
const GroupSearch* GroupSearchesOfThisMachine(int& count);

}  // namespace bwshade

#endif  // BWSHADE_BMP_NEAREST_COLOUR_GROUPS_H
