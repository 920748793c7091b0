// The forms in which a save or a row writer writes a BMP file.
#ifndef BWSHADE_BMP_SAVE_OPTIONS_H
#define BWSHADE_BMP_SAVE_OPTIONS_H

namespace bwshade {

// BmpSaveOptions{} writes exactly the bytes of the plain saves.
struct BmpSaveOptions {
  bool v5Header = false;   // a 124-byte header; at 32 bits with red, green, blue and alpha masks
  bool runLength = false;  // RLE8 at 8 bits, RLE4 at 4 bits; no effect at other depths
  bool topDown = false;    // rows top first (negative height); with runLength the save fails
  bool rgb555 = false;     // 16 bits as plain 5-5-5 (no bit fields) instead of 5-6-5 bit fields
};

}  // namespace bwshade

#endif  // BWSHADE_BMP_SAVE_OPTIONS_H
