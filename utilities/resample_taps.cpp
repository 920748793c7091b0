// Filter values come from a polynomial of this file rather than the C library's sin, whose last
// bit differs between libraries; a weight one bit off would change the bytes of a target.
#include "utilities/resample_taps.h"

#include <cmath>
#include <exception>

namespace bwshade {
namespace {

// Turns a filter and the mapping along one axis into integer weights. ComputeTaps finds each
// target pixel's centre in source coordinates and passes it to AppendWindow, which picks the
// source pixels in reach, weighs them with FilterValue and rounds the shares. Windows are appended
// in target order, so a target pixel's start, count and offset sit at its own index while the
// weights of all windows share one array.
constexpr double kPi = 3.14159265358979323846;

// Taylor coefficients of sin y in powers of y^2, to y^19: within 3e-16 for |y| <= pi / 2.
constexpr double kSineTerms[] = {1.0,
                                 -1.0 / 6.0,
                                 1.0 / 120.0,
                                 -1.0 / 5040.0,
                                 1.0 / 362880.0,
                                 -1.0 / 39916800.0,
                                 1.0 / 6227020800.0,
                                 -1.0 / 1307674368000.0,
                                 1.0 / 355687428096000.0,
                                 -1.0 / 121645100408832000.0};

// sin(pi t): t brought to [-0.5, 0.5] by whole half turns, each turning the sign.
double SinPi(double t) {
  // For t = 1.25, turns is 1 and y is pi / 4; the odd turn flips the sign, giving about -0.707.
  const double turns = std::floor(t + 0.5);
  const double y = (t - turns) * kPi;
  const double square = y * y;
  constexpr int kLast = sizeof kSineTerms / sizeof kSineTerms[0] - 1;
  double sum = kSineTerms[kLast];
  for (int k = kLast - 1; k >= 0; --k) sum = sum * square + kSineTerms[k];
  const double sine = y * sum;
  // A negative odd count leaves remainder -1, so the test is against 0, not 1.
  return static_cast<long long>(turns) % 2 == 0 ? sine : -sine;
}

double Sinc(double x) { return x == 0.0 ? 1.0 : SinPi(x) / (x * kPi); }

// Two cubic pieces that meet at 0 where x is 1 and end at 0 where x is 2. Halfway between pixels
// the values are 0.5625 at 0.5 and -0.0625 at 1.5, so the four taps sum to 1.
double Cubic(double x) {
  constexpr double a = -0.5;
  if (x < 0.0) x = -x;
  if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
  if (x < 2.0) return (((x - 5.0) * x + 8.0) * x - 4.0) * a;
  return 0.0;
}

// The window of one target pixel, its weights rounded into taps.weights from its offset.
void AppendWindow(ResampleFilter filter, int sourceSize, double centre, double support,
                  double inverseScale, ResampleTaps& taps, std::vector<double>& values) {
  // Source pixel x has its centre at x + 0.5, so the window takes centres above centre - support
  // and up to centre + support. Truncation rounds negative values up, but these end at 0 either
  // way.
  int first = static_cast<int>(centre - support + 0.5);
  int end = static_cast<int>(centre + support + 0.5);
  if (first < 0) first = 0;
  if (end > sourceSize) end = sourceSize;
  // Together with the next line this keeps at least one pixel inside the picture.
  if (first > sourceSize - 1) first = sourceSize - 1;
  if (end <= first) end = first + 1;
  values.clear();
  double total = 0.0;
  for (int x = first; x < end; ++x) {
    const double value =
        FilterValue(filter, (static_cast<double>(x) - centre + 0.5) * inverseScale);
    values.push_back(value);
    total += value;
  }
  const std::size_t offset = taps.weights.size();
  constexpr double kOne = 1 << kWeightBits;
  int sum = 0;
  std::size_t largest = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    // If the values sum to 0, the first pixel takes the whole weight instead of a division by
    // zero.
    const double share = total != 0.0 ? values[k] / total : (k == 0 ? 1.0 : 0.0);
    const int weight = static_cast<int>(std::floor(share * kOne + 0.5));
    taps.weights.push_back(static_cast<std::int16_t>(weight));
    sum += weight;
    if (weight > taps.weights[offset + largest]) largest = k;
  }
  // Triangle, 4 pixels onto 2, first target: values 0.75, 0.75, 0.25 round to 7022, 7022, 2341,
  // one over 16384, so the first becomes 7021.
  taps.weights[offset + largest] =
      static_cast<std::int16_t>(taps.weights[offset + largest] + ((1 << kWeightBits) - sum));
  taps.start.push_back(first);
  taps.count.push_back(end - first);
  taps.offset.push_back(offset);
  if (end - first > taps.widest) taps.widest = end - first;
}

}  // namespace

double FilterSupport(ResampleFilter filter) {
  switch (filter) {
    case ResampleFilter::kBox:
      return 0.5;
    case ResampleFilter::kTriangle:
      return 1.0;
    case ResampleFilter::kCatmullRom:
      return 2.0;
    case ResampleFilter::kLanczos3:
      break;
  }
  return 3.0;
}

double FilterValue(ResampleFilter filter, double x) {
  switch (filter) {
    case ResampleFilter::kBox:
      // Open below and closed above, matching the window's ends.
      return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
    case ResampleFilter::kTriangle: {
      const double distance = x < 0.0 ? -x : x;
      return distance < 1.0 ? 1.0 - distance : 0.0;
    }
    case ResampleFilter::kCatmullRom:
      return Cubic(x);
    case ResampleFilter::kLanczos3:
      break;
  }
  return -3.0 <= x && x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

bool ComputeTaps(ResampleFilter filter, int sourceSize, double from, double to, int targetSize,
                 ResampleTaps& taps) {
  const double scale = (to - from) / static_cast<double>(targetSize);
  const double stretch = scale < 1.0 ? 1.0 : scale;
  const double support = FilterSupport(filter) * stretch;
  const double inverseScale = 1.0 / stretch;
  try {
    taps = ResampleTaps{};
    const auto targets = static_cast<std::size_t>(targetSize);
    taps.start.reserve(targets);
    taps.count.reserve(targets);
    taps.offset.reserve(targets);
    std::vector<double> values;
    for (int i = 0; i < targetSize; ++i) {
      // Computed from i each time, so rounding errors don't build up along the row.
      const double centre = from + (static_cast<double>(i) + 0.5) * scale;
      AppendWindow(filter, sourceSize, centre, support, inverseScale, taps, values);
    }
  } catch (const std::exception&) {  // no memory, or more than a vector holds
    // Drops the windows already appended, so a failed call leaves no partial taps.
    taps = ResampleTaps{};
    return false;
  }
  return true;
}

}  // namespace bwshade
