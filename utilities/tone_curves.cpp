// Power as exp(exponent x ln(base)): frexp and ldexp split and scale by powers of two exactly,
// and the series use only additions, multiplications and divisions, which every target rounds
// alike (the build forbids contracting them into fused multiply-adds).
#include "utilities/tone_curves.h"

#include <cmath>

namespace bwshade {
namespace {

constexpr double kLn2 = 0.6931471805599453094;
constexpr double kSqrtHalf = 0.7071067811865475244;

// ln(x) for x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), ln(m) = 2 atanh((m - 1) / (m + 1)),
// whose series in s = (m - 1) / (m + 1) (|s| < 0.172) is done after 30 terms.
double NaturalLog(double x) {
  int exponent = 0;
  double mantissa = std::frexp(x, &exponent);
  if (mantissa < kSqrtHalf) {
    mantissa *= 2.0;
    --exponent;
  }
  const double s = (mantissa - 1.0) / (mantissa + 1.0);
  const double s2 = s * s;
  double term = s;
  double sum = 0.0;
  for (int k = 1; k < 60; k += 2) {
    sum += term / k;
    term *= s2;
  }
  return 2.0 * sum + exponent * kLn2;
}

// e^y: y = n ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor series (done after 25 terms).
double Exponential(double y) {
  const double n = std::floor(y / kLn2 + 0.5);
  const double r = y - n * kLn2;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 25; ++k) {
    term = term * r / k;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(n));
}

std::uint8_t RoundedLevel(double value) {
  const double rounded = std::floor(value + 0.5);
  return static_cast<std::uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

// The sRGB transfer function's inverse: light from a code value c in 0..1.
double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : Power((c + 0.055) / 1.055, 2.4); }

}  // namespace

double Power(double base, double exponent) { return Exponential(exponent * NaturalLog(base)); }

void FillGammaTable(double gamma, std::uint8_t* table) {
  table[0] = 0;
  for (int v = 1; v < 256; ++v) table[v] = RoundedLevel(255.0 * Power(v / 255.0, 1.0 / gamma));
}

void FillLinearTable(std::uint16_t* table) {
  for (int v = 0; v < 256; ++v) {
    table[v] = static_cast<std::uint16_t>(std::floor(kLinearTop * SrgbToLinear(v / 255.0) + 0.5));
  }
}

}  // namespace bwshade
