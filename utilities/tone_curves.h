// The tone curves applied before dithering, as tables computed with the basic operations of
// doubles only (no library power, logarithm or exponential, whose last bit differs between
// targets), so that every target fills them with the same values.
#ifndef BWSHADE_UTILITIES_TONE_CURVES_H
#define BWSHADE_UTILITIES_TONE_CURVES_H

#include <cstdint>

namespace bwshade {

// The top of the linear-light scale: sRGB level v decodes to round(kLinearTop x the sRGB
// transfer function's inverse at v / 255).
constexpr int kLinearTop = 4095;

// base^exponent for base > 0, to within a few units of the last place of a double.
double Power(double base, double exponent);

// table[v] = round(255 x (v / 255)^(1 / gamma)) for each level v, halves rounded up.
void FillGammaTable(double gamma, std::uint8_t* table);

// table[v] for each sRGB level v: its light on the scale 0 to kLinearTop, halves rounded up.
void FillLinearTable(std::uint16_t* table);

}  // namespace bwshade

#endif  // BWSHADE_UTILITIES_TONE_CURVES_H
