// 32-bit pixel words through any contiguous channel masks, as bit-field files store them.
#ifndef BWSHADE_BMP_MASKED_ROWS_H
#define BWSHADE_BMP_MASKED_ROWS_H

#include <cstdint>

#include "bmp/bmp_layout.h"
#include "bwshade/pixel.h"

namespace bwshade {

// True for a mask whose set bits stand next to each other, and for 0 (no such channel).
bool IsContiguousMask(std::uint32_t mask);

// How one channel's field becomes a byte: an 8-bit field is taken as it is, a wider one keeps its
// top 8 bits, a narrower one is widened by repeating its bits; a channel without a mask reads 0.
struct MaskedChannel {
  int shift = 0;                   // brings the field's kept bits down to bit 0
  std::uint32_t keep = 0;          // those bits, after the shift
  std::uint8_t widened[256] = {};  // kept bits to byte
};

struct MaskedChannels {
  MaskedChannel red, green, blue, alpha;
};

// The channels of contiguous masks (see IsContiguousMask).
void BuildMaskedChannels(const ChannelMasks& masks, MaskedChannels& channels);

// Decodes width little-endian 32-bit words into pixels; alpha is 0 where there is no alpha mask.
void DecodeMasked32Row(const std::uint8_t* bytes, int width, const MaskedChannels& channels,
                       Pixel* pixels);

}  // namespace bwshade

#endif  // BWSHADE_BMP_MASKED_ROWS_H
