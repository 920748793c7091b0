// The vector part of the nearest colour search: the nearest of a cell's candidates, eight at a
// time, with the instruction set this machine has.
#ifndef BWSHADE_BMP_NEAREST_COLOUR_GROUPS_H
#define BWSHADE_BMP_NEAREST_COLOUR_GROUPS_H

#include <cstdint>

#include "bwshade/pixel.h"

namespace bwshade {

// Eight candidates a channel at a time, as vector lanes take them.
constexpr int kGroupEntries = 8;
struct CandidateGroup {
  std::uint8_t blue[kGroupEntries];
  std::uint8_t green[kGroupEntries];
  std::uint8_t red[kGroupEntries];
  std::uint8_t index[kGroupEntries];
};

// The index of least squared distance over count groups, the lowest index among equals: the least
// of distance << 8 | index, which every search below computes alike.
using GroupSearch = std::uint8_t (*)(const CandidateGroup* groups, int count, const Pixel& colour);

// The fastest search this machine runs, chosen once.
GroupSearch GroupSearchOfThisMachine();

// Every search this machine runs, the plain one first; count of them in count.
const GroupSearch* GroupSearchesOfThisMachine(int& count);

}  // namespace bwshade

#endif  // BWSHADE_BMP_NEAREST_COLOUR_GROUPS_H
