/*
 * Decodes 32-bit words in two stages. BuildMaskedChannels turns each mask into a shift, a keep
 * mask and a lookup table; DecodeMasked32Row then needs only those three per channel and pixel.
 * The tables assume contiguous masks, so IsContiguousMask has to be asked before they are built.
 */
#include "bmp/masked_rows.h"

namespace bwshade {
namespace {

// The mask must not be 0, or the loop would not end; both callers return early for 0.
int LowestSetBit(std::uint32_t mask) {
  int bit = 0;
  while ((mask & 1U) == 0) {
    mask >>= 1;
    ++bit;
  }
  return bit;
}

int SetBitCount(std::uint32_t mask) {
  int count = 0;
  // Each step clears the lowest set bit.
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}

// The bits of value, `bits` wide, repeated from the top down until 8 bits are filled.
std::uint8_t Replicate(std::uint32_t value, int bits) {
  std::uint32_t filled = 0;
  int length = 0;
  for (; length < 8; length += bits) filled = filled << bits | value;
  // Drops the surplus low bits: 10110 repeated is 1011010110, 10 bits long, and shifting by 2
  // leaves 10110101.
  return static_cast<std::uint8_t>(filled >> (length - 8));
}

void BuildChannel(std::uint32_t mask, MaskedChannel& channel) {
  channel = MaskedChannel{};
  // The reset channel has keep 0 and widened[0] 0, so every word reads as 0.
  if (mask == 0) return;
  const int bits = SetBitCount(mask);
  const int kept = bits < 8 ? bits : 8;
  // Skips the low bits of a wide field: mask 0x3FF00000 has 10 bits from bit 20, so the shift is
  // 22.
  channel.shift = LowestSetBit(mask) + bits - kept;
  channel.keep = (1U << kept) - 1;
  for (std::uint32_t value = 0; value <= channel.keep; ++value) {
    channel.widened[value] = kept == 8 ? static_cast<std::uint8_t>(value) : Replicate(value, kept);
  }
}

std::uint8_t ChannelOf(std::uint32_t word, const MaskedChannel& channel) {
  return channel.widened[(word >> channel.shift) & channel.keep];
}

}  // namespace

bool IsContiguousMask(std::uint32_t mask) {
  if (mask == 0) return true;
  const std::uint32_t field = mask >> LowestSetBit(mask);
  // A single run is all ones from bit 0, and adding 1 clears it: 111 & 1000 is 0, but 101 & 110 is
  // 100. A full 32-bit mask wraps to 0 and passes.
  return (field & (field + 1)) == 0;
}

void BuildMaskedChannels(const ChannelMasks& masks, MaskedChannels& channels) {
  BuildChannel(masks.red, channels.red);
  BuildChannel(masks.green, channels.green);
  BuildChannel(masks.blue, channels.blue);
  BuildChannel(masks.alpha, channels.alpha);
}

void DecodeMasked32Row(const std::uint8_t* bytes, int width, const MaskedChannels& channels,
                       Pixel* pixels) {
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* b = bytes + 4 * x;
    // Built byte by byte, so the host's byte order and the row's alignment do not matter.
    const std::uint32_t word = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                               std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    pixels[x] = Pixel{ChannelOf(word, channels.blue), ChannelOf(word, channels.green),
                      ChannelOf(word, channels.red), ChannelOf(word, channels.alpha)};
  }
}

}  // namespace bwshade
