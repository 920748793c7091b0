// picture_from_cpp make PATH: writes a 4 x 3 yellow 24-bit picture.
// picture_from_cpp check PATH: succeeds when PATH is that picture after the shade conversion:
// white but for the last column and the last row, which stay yellow.
#include <bwshade/image.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr bwshade::Pixel kYellow{0, 255, 255, 0};

bool Make(const char* path) {
  bwshade::RasterImage image;
  if (!image.Resize(4, 3)) return false;
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) image.PixelAt(x, y) = kYellow;
  }
  return image.SaveToFile(path);
}

bool Check(const char* path) {
  bwshade::RasterImage image;
  if (!image.LoadFromFile(path) || image.BitDepth() != 24 || image.Width() != 4 ||
      image.Height() != 3) {
    return false;
  }
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 3; ++y) {
      const bwshade::Pixel& pixel = image.PixelAt(x, y);
      const bool kept = x == 3 || y == 2;
      const int blue = kept ? 0 : 255;
      if (pixel.blue != blue || pixel.green != 255 || pixel.red != 255) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make") == 0) return Make(argv[2]) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2]) ? 0 : 1;
  std::fputs("usage: picture_from_cpp make|check PATH\n", stderr);
  return 2;
}
