// Pixels of a written file as an independent decoder (Pillow or ImageMagick) reads them, through
// tests/support/decoded_pixels.py; built where the test program knows a Python with Pillow and
// ImageMagick (BWSHADE_PILLOW_PYTHON).
#ifndef BWSHADE_TESTS_SUPPORT_DECODED_PIXELS_H
#define BWSHADE_TESTS_SUPPORT_DECODED_PIXELS_H

#include <string>

#include "support/test_files.h"

namespace bwshade::test {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  Bytes rgba;           // red, green, blue and alpha bytes, top row first
  std::string refusal;  // why the decoder did not read the file: decoder, version and file
  bool Decoded() const { return refusal.empty(); }
  // The red, green and blue bytes, top row first.
  Bytes Colours() const;
};

// decoder is "pillow" or "magick".
DecodedPicture DecodeWith(const std::string& decoder, const std::string& path);

}  // namespace bwshade::test

#endif  // BWSHADE_TESTS_SUPPORT_DECODED_PIXELS_H
