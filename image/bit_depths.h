// The bit depths an image can have, and those that go through a colour table.
#ifndef BWSHADE_IMAGE_BIT_DEPTHS_H
#define BWSHADE_IMAGE_BIT_DEPTHS_H

namespace bwshade {

inline bool IsSupportedDepth(int depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

inline bool IsIndexedDepth(int depth) { return depth == 1 || depth == 4 || depth == 8; }

}  // namespace bwshade

#endif  // BWSHADE_IMAGE_BIT_DEPTHS_H
