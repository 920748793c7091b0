// The bit depths an image can have, and those that go through a colour table.
#ifndef BWSHADE_BMP_BIT_DEPTHS_H
#define BWSHADE_BMP_BIT_DEPTHS_H

#include "bwshade/pixel.h"

namespace bwshade {

inline bool IsSupportedDepth(int depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

inline bool IsIndexedDepth(int depth) { return depth == 1 || depth == 4 || depth == 8; }

// The depths a file's rows can be written at through a colour table: an image's and 2 bits.
inline bool IsWrittenThroughTable(int depth) { return depth == 2 || IsIndexedDepth(depth); }

// How many entries an image's colour table holds: 2^depth at the indexed depths, else none.
inline int HeldTableEntries(const Pixel* palette, int depth) {
  return palette != nullptr && IsIndexedDepth(depth) ? 1 << depth : 0;
}

}  // namespace bwshade

#endif  // BWSHADE_BMP_BIT_DEPTHS_H
