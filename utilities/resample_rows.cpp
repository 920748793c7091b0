// A row filtered across keeps 6 bits below the level, as 16-bit integers: with weights of 14
// bits the sums down stay within 32 bits for every filter here (their weights' magnitudes add up
// to less than twice one). Shifts of negative sums round toward minus infinity, as every
// supported compiler shifts them.
#include "utilities/resample_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>  // part of every x86-64 processor: no choice to make at run time
#endif
#include "bmp/cpu_features.h"
#include "bmp/size_arithmetic.h"
#if defined(BWSHADE_X86_KERNELS)
#include <immintrin.h>  // declares the AVX2 forms for the functions of that target
#endif

namespace bwshade {
namespace {

constexpr int kKeptBits = 6;
// With 14-bit weights this shift is 8 and kDownShift is 20. The second pass must remove both its
// own 14 weight bits and the 6 bits kept by the first.
constexpr int kAcrossShift = kWeightBits - kKeptBits;
constexpr int kDownShift = kWeightBits + kKeptBits;
constexpr int kChannels = 4;

// The sum already holds its rounding half. A level of 100 under weights adding up to 16384 gives
// 1638400 + 128, shifted by 8 to 6400, which is 100 x 64. Negative weights can push a result below
// 0 or above 255; such values are kept for the pass down, and the clamp only stops the narrowing
// to 16 bits from wrapping.
std::int16_t HeldLevel(std::int32_t sum) {
  const std::int32_t level = sum >> kAcrossShift;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(level, INT16_MIN, INT16_MAX));
}

// Only here are overshoots cut to a byte: 6400 under full weight is 104857600, plus the half
// 524288, and shifted by 20 gives 100 again.
std::uint8_t TargetLevel(std::int32_t sum) {
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(sum >> kDownShift, 0, 255));
}

#if defined(__SSE2__) || defined(_M_X64)
// Two pixels a step: their bytes interleaved channel by channel, widened to 16 bits and
// multiplied pairwise by their two weights, the pairs added into 32 bits. Integer sums in any
// order are the same sums, so this is the plain loop's result exactly.
__m128i PairSums(__m128i pairBytes, __m128i pairWeights) {
  // Interleaving with zero widens the bytes as unsigned, so 255 stays 255 when the signed multiply
  // reads it.
  return _mm_madd_epi16(_mm_unpacklo_epi8(pairBytes, _mm_setzero_si128()), pairWeights);
}

// Taps from pixel on, four at a time, then two and one, added to total.
inline __m128i AddAcrossFrom(const std::uint8_t* pixel, const std::int16_t* weight, int count,
                             __m128i total) {
  int k = 0;
  for (; k + 4 <= count; k += 4, pixel += 4 * kChannels) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
    // Moves each pixel onto its left neighbour's place, so interleaving yields pixels 0 and 1 from
    // the low half and 2 and 3 from the high half, channel beside channel.
    const __m128i next = _mm_srli_si128(bytes, kChannels);
    const __m128i weights = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weight + k));
    // Shuffle 0x00 repeats the weight pair 0 and 1 for all four channels; 0x55 below repeats the
    // pair 2 and 3.
    total = _mm_add_epi32(
        total, PairSums(_mm_unpacklo_epi8(bytes, next), _mm_shuffle_epi32(weights, 0x00)));
    total = _mm_add_epi32(
        total, PairSums(_mm_unpackhi_epi8(bytes, next), _mm_shuffle_epi32(weights, 0x55)));
  }
  // At most three taps remain, so one step of two and one of one finish the row. The narrower
  // loads keep from reading beyond the last tap's pixel, which may be the last of the row.
  if (k + 2 <= count) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel));
    std::int32_t weights;
    // Takes both 16-bit weights as one 32-bit unit without needing the address to be aligned for
    // it.
    std::memcpy(&weights, weight + k, sizeof weights);
    total =
        _mm_add_epi32(total, PairSums(_mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, kChannels)),
                                      _mm_set1_epi32(weights)));
    k += 2;
    pixel += 2 * kChannels;
  }
  if (k < count) {
    std::int32_t level;
    std::memcpy(&level, pixel, sizeof level);
    const __m128i bytes = _mm_cvtsi32_si128(level);
    // The lone pixel is paired with zeros, so the other half of each product pair adds nothing.
    // The unsigned cast keeps a negative weight's sign out of that upper half.
    total = _mm_add_epi32(total, PairSums(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()),
                                          _mm_set1_epi32(static_cast<std::uint16_t>(weight[k]))));
  }
  return total;
}

inline void AddAcross(const std::uint8_t* pixel, const std::int16_t* weight, int count,
                      std::int32_t* sums) {
  // The total starts at 128, half of the 256 that HeldLevel's shift divides by, which turns its
  // rounding down into rounding to nearest.
  const __m128i total =
      AddAcrossFrom(pixel, weight, count, _mm_set1_epi32(1 << (kAcrossShift - 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), total);
}

// Two rows a step, their values interleaved and multiplied pairwise by the two weights.
void AddDown(const std::int16_t* upper, const std::int16_t* lower, std::int16_t upperWeight,
             std::int16_t lowerWeight, std::size_t length, std::int32_t* sums) {
  // The upper row's weight goes in the low 16 bits, matching the interleaving order. Without the
  // unsigned casts a negative upper weight would spread its sign over the lower one: -1 and 2 must
  // pack as 0x0002FFFF.
  const __m128i weights = _mm_set1_epi32(
      static_cast<int>(static_cast<std::uint16_t>(upperWeight) |
                       static_cast<std::uint32_t>(static_cast<std::uint16_t>(lowerWeight)) << 16));
  std::size_t i = 0;
  // Adds to what sums already holds, so the caller sets the rounding start once and may then call
  // this for each pair of rows. Eight values are two pixels.
  for (; i + 8 <= length; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
    auto* low = reinterpret_cast<__m128i*>(sums + i);
    auto* high = reinterpret_cast<__m128i*>(sums + i + 4);
    _mm_storeu_si128(low, _mm_add_epi32(_mm_loadu_si128(low),
                                        _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights)));
    _mm_storeu_si128(high, _mm_add_epi32(_mm_loadu_si128(high),
                                         _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights)));
  }
  // With an odd target width one pixel, four values, is left for this loop.
  for (; i < length; ++i) sums[i] += upperWeight * upper[i] + lowerWeight * lower[i];
}
#else
inline void AddAcross(const std::uint8_t* pixel, const std::int16_t* weight, int count,
                      std::int32_t* sums) {
  for (int c = 0; c < kChannels; ++c) sums[c] = 1 << (kAcrossShift - 1);
  for (int k = 0; k < count; ++k, pixel += kChannels) {
    for (int c = 0; c < kChannels; ++c) sums[c] += weight[k] * pixel[c];
  }
}

void AddDown(const std::int16_t* upper, const std::int16_t* lower, std::int16_t upperWeight,
             std::int16_t lowerWeight, std::size_t length, std::int32_t* sums) {
  for (std::size_t i = 0; i < length; ++i) {
    sums[i] += upperWeight * upper[i] + lowerWeight * lower[i];
  }
}
#endif

// A row filtered across into 16-bit levels, with the kernel Add, inlined into the function of
// each processor's kernel so that the kernel's instructions are those of its target.
#if defined(__GNUC__)
#define BWSHADE_ROW_INLINE inline __attribute__((always_inline))
#else
#define BWSHADE_ROW_INLINE inline
#endif
// The kernel is a template argument rather than a run-time pointer, so the compiler can inline it
// into the loop over pixels.
template <void (*Add)(const std::uint8_t*, const std::int16_t*, int, std::int32_t*)>
BWSHADE_ROW_INLINE void FilterRowAcross(const ResampleTaps& across, const Pixel* row,
                                        std::int16_t* filtered) {
  // Reading the row as bytes relies on a Pixel being exactly kChannels bytes, since start is
  // scaled by that number.
  const auto* levels = reinterpret_cast<const std::uint8_t*>(row);
  for (std::size_t x = 0; x < across.start.size(); ++x) {
    std::int32_t sums[kChannels];
    // The weights of all target pixels lie in one array: offset[x] finds the first for target
    // pixel x, and start[x] the first source pixel it applies to.
    Add(levels + static_cast<std::size_t>(across.start[x]) * kChannels,
        across.weights.data() + across.offset[x], across.count[x], sums);
    for (int c = 0; c < kChannels; ++c) {
      filtered[x * kChannels + static_cast<std::size_t>(c)] = HeldLevel(sums[c]);
    }
  }
}

void FilterRowAcrossBaseline(const ResampleTaps& across, const Pixel* row, std::int16_t* filtered) {
  FilterRowAcross<AddAcross>(across, row, filtered);
}

// Where the processor has AVX2: four pixels a step in each half of a 256-bit register, the rest
// as above; still integer sums, so the same bytes.
#if defined(BWSHADE_X86_KERNELS)
__attribute__((target("avx2"))) inline void AddAcrossAvx2(const std::uint8_t* pixel,
                                                          const std::int16_t* weight, int count,
                                                          std::int32_t* sums) {
  __m256i wide = _mm256_setzero_si256();
  const __m256i zero = _mm256_setzero_si256();
  // Interleaving works within each 128-bit half, so the low unpack gives pixels 0 and 1 beside 4
  // and 5, needing weight pairs 0 and 2. The high unpack gives 2 and 3 beside 6 and 7, needing
  // pairs 1 and 3.
  const __m256i firstPairs = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
  const __m256i secondPairs = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  int k = 0;
  for (; k + 8 <= count; k += 8, pixel += 8 * kChannels) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel));
    const __m256i next = _mm256_srli_si256(bytes, kChannels);
    // All eight weights are put in both halves.
    const __m256i weights =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weight + k)));
    wide = _mm256_add_epi32(
        wide, _mm256_madd_epi16(_mm256_unpacklo_epi8(_mm256_unpacklo_epi8(bytes, next), zero),
                                _mm256_permutevar8x32_epi32(weights, firstPairs)));
    wide = _mm256_add_epi32(
        wide, _mm256_madd_epi16(_mm256_unpacklo_epi8(_mm256_unpackhi_epi8(bytes, next), zero),
                                _mm256_permutevar8x32_epi32(weights, secondPairs)));
  }
  // Both halves hold partial sums of the same four channels, so they are added together. The
  // rounding half goes in once here, because AddAcrossFrom, which takes the up to seven remaining
  // taps, adds none.
  const __m128i total =
      _mm_add_epi32(_mm_add_epi32(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1)),
                    _mm_set1_epi32(1 << (kAcrossShift - 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sums),
                   AddAcrossFrom(pixel, weight + k, count - k, total));
}

__attribute__((target("avx2"))) void FilterRowAcrossAvx2(const ResampleTaps& across,
                                                         const Pixel* row, std::int16_t* filtered) {
  FilterRowAcross<AddAcrossAvx2>(across, row, filtered);
}

#endif

// A source row filtered across by taps into 16-bit levels, 4 channels a pixel.
using AcrossFilter = void (*)(const ResampleTaps& taps, const Pixel* row, std::int16_t* filtered);

const KernelForm<AcrossFilter> kAcrossFilters[] = {
    {VectorLevel::kBaseline, FilterRowAcrossBaseline},
#if defined(BWSHADE_X86_KERNELS)
    {VectorLevel::kAvx2, FilterRowAcrossAvx2},
#endif
};

AcrossFilter FilterRowAcrossNow() {
  // The static is initialised once even when several bands' threads arrive together; the form
  // itself is asked for on each call.
  static const auto forms = FormsByLevel(kAcrossFilters);
  return FormNow(forms);
}

}  // namespace

ResampleShape WholePictureShape(int sourceWidth, int sourceHeight, int targetWidth,
                                int targetHeight, ResampleFilter filter) {
  return ResampleShape{
      sourceWidth,
      sourceHeight,
      targetWidth,
      targetHeight,
      ResampleBox{0.0, 0.0, static_cast<double>(sourceWidth), static_cast<double>(sourceHeight)},
      filter};
}

ResampleRows::ResampleRows(const ResampleShape& shape, RowOrder order)
    : ResampleRows(shape, order, 0, shape.targetHeight) {}

// Source and target counters start at the same end of the picture, the top or the bottom. Source
// rows are counted from the picture's edge even for a band in the middle, so the caller must pass
// or skip those before it.
ResampleRows::ResampleRows(const ResampleShape& shape, RowOrder order, int firstRow, int endRow)
    : shape(shape),
      order(order),
      firstRow(firstRow),
      endRow(endRow),
      nextSource(order == RowOrder::kTopFirst ? 0 : shape.sourceHeight - 1),
      nextTarget(order == RowOrder::kTopFirst ? firstRow : endRow - 1) {
  // Taps are computed for the whole target, not just the band, so row numbers index them directly
  // and a row gets the same weights in whichever band it falls.
  if (!ComputeTaps(shape.filter, shape.sourceWidth, shape.box.left, shape.box.right,
                   shape.targetWidth, across) ||
      !ComputeTaps(shape.filter, shape.sourceHeight, shape.box.top, shape.box.bottom,
                   shape.targetHeight, down)) {
    return;
  }
  // The tallest run of source rows that any target row of this band needs decides how many
  // filtered rows are held at once.
  for (int y = firstRow; y < endRow; ++y) {
    heldRows = std::max(heldRows, down.count[static_cast<std::size_t>(y)]);
  }
  const std::size_t rowLength = static_cast<std::size_t>(shape.targetWidth) * kChannels;
  std::size_t heldLength = 0;
  if (!MultiplySizes(rowLength, static_cast<std::size_t>(heldRows), heldLength)) return;
  try {
    held.resize(heldLength);
    sums.resize(rowLength);
  } catch (const std::exception&) {  // no memory, or more than a vector holds
    return;
  }
  // Set last, so that each early return above leaves the object not ready instead of throwing.
  ready = true;
}

bool ResampleRows::IsReady() const { return ready; }

bool ResampleRows::IsFinished() const {
  return order == RowOrder::kTopFirst ? nextTarget >= endRow : nextTarget < firstRow;
}

int ResampleRows::HeldRows() const { return heldRows; }

// Top first, with the next target row starting at source row 5 and using 4 rows, rows 0 to 4 are
// not wanted and 5 to 8 are. Bottom first, the test mirrors this from the run's other end.
bool ResampleRows::WantsSourceRow() const {
  if (IsFinished()) return false;
  const auto target = static_cast<std::size_t>(nextTarget);
  return order == RowOrder::kTopFirst ? nextSource >= down.start[target]
                                      : nextSource < down.start[target] + down.count[target];
}

bool ResampleRows::HasTargetRow() const {
  if (IsFinished()) return false;
  const auto target = static_cast<std::size_t>(nextTarget);
  // nextSource is the row not yet given, so in that example the target row is complete once it
  // reaches 9.
  return order == RowOrder::kTopFirst ? nextSource >= down.start[target] + down.count[target]
                                      : nextSource < down.start[target];
}

int ResampleRows::NextTargetY() const { return nextTarget; }

// The held rows form a ring. A target row's source rows are consecutive and at most heldRows many,
// so no two of them share a slot.
std::int16_t* ResampleRows::HeldRow(int sourceY) {
  return held.data() + static_cast<std::size_t>(sourceY % heldRows) *
                           static_cast<std::size_t>(shape.targetWidth) * kChannels;
}

// An unwanted row is never read and may be null, but it must still be announced so that the count
// stays right. Finished target rows must be taken first: with 4 held rows, source row 9 goes into
// the slot of row 5.
void ResampleRows::AddSourceRow(const Pixel* row) {
  if (WantsSourceRow()) FilterRowAcrossNow()(across, row, HeldRow(nextSource));
  nextSource += order == RowOrder::kTopFirst ? 1 : -1;
}

// Call only while HasTargetRow is true, as otherwise some of the held rows are missing or belong
// to other source rows. Held rows stay in place afterwards, so when enlarging, several target rows
// can be taken from the same ones.
void ResampleRows::TakeTargetRow(Pixel* row) {
  const auto target = static_cast<std::size_t>(nextTarget);
  const int first = down.start[target];
  const std::int16_t* weight = down.weights.data() + down.offset[target];
  std::fill(sums.begin(), sums.end(), 1 << (kDownShift - 1));
  const std::size_t length = sums.size();
  const int count = down.count[target];
  int k = 0;
  for (; k + 2 <= count; k += 2) {
    AddDown(HeldRow(first + k), HeldRow(first + k + 1), weight[k], weight[k + 1], length,
            sums.data());
  }
  // An odd last row is passed twice, the second time with weight 0, so that the pairwise kernel
  // has a valid row to read and adds nothing for it.
  if (k < count) AddDown(HeldRow(first + k), HeldRow(first + k), weight[k], 0, length, sums.data());
  auto* levels = reinterpret_cast<std::uint8_t*>(row);
  for (std::size_t i = 0; i < length; ++i) levels[i] = TargetLevel(sums[i]);
  nextTarget += order == RowOrder::kTopFirst ? 1 : -1;
}

}  // namespace bwshade
