// The size limit of every bwshade image and the power that colour-table sizes rest on, shared by
// the image and the BMP codec.
#ifndef BWSHADE_IMAGE_LIMITS_H
#define BWSHADE_IMAGE_LIMITS_H

#include <cstdint>

namespace bwshade {

// At most kMaxImagePixels pixels (1 GiB of pixel storage) and a width below kMaxImageWidth, so
// that a row of 32-bit pixels stays within the signed 32-bit range.
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;
constexpr std::int32_t kMaxImageWidth = std::int32_t{1} << 26;

// True when a width x height image is within the size limit (both sides at least 1).
bool IsStorableSize(int width, int height);

// base raised to exponent in wrapping 32-bit arithmetic; 1 when exponent <= 0.
int IntegerPower(int base, int exponent);

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_LIMITS_H
