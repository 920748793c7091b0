// host.cpp: calls the bwshade export from C++ and examines its result with the image module.
//
// Usage: host_cpp INPUT.bmp OUTPUT.bmp [OUTPUT-8BIT.bmp]
//
// Shades INPUT into OUTPUT through the export, loads OUTPUT with bwshade::RasterImage, reports
// its size and how many pixels became white, and, given a third path, saves an 8-bit copy there
// (each pixel stored as the nearest colour of the standard 256-colour table).
#include <bwshade/bwshade.h>
#include <bwshade/image.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The wide form of a narrow argument in the host's locale; empty when it cannot be converted.
std::wstring Widen(const char* text) {
  const std::size_t length = std::mbstowcs(nullptr, text, 0);
  if (length == static_cast<std::size_t>(-1)) return std::wstring();
  std::wstring wide(length, L'\0');
  std::mbstowcs(&wide[0], text, length + 1);
  return wide;
}

bool IsWhite(const bwshade::Pixel& pixel) {
  return pixel.red == 255 && pixel.green == 255 && pixel.blue == 255;
}

long CountWhitePixels(bwshade::RasterImage& image) {
  long white = 0;
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      if (IsWhite(image.PixelAt(x, y))) ++white;
    }
  }
  return white;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT.bmp OUTPUT.bmp [OUTPUT-8BIT.bmp]\n", argv[0]);
    return 2;
  }
  std::setlocale(LC_CTYPE, "");
  const std::wstring input = Widen(argv[1]);
  const std::wstring output = Widen(argv[2]);
  if (input.empty() || output.empty()) {
    std::fprintf(stderr, "%s: a path cannot be converted in this locale\n", argv[0]);
    return 1;
  }
  std::printf("BMP2BWShade returned %d\n", BMP2BWShade(input.c_str(), output.c_str()));

  bwshade::RasterImage shaded;
  if (!shaded.LoadFromFile(argv[2])) {
    std::fprintf(stderr, "%s: %s was not written\n", argv[0], argv[2]);
    return 1;
  }
  const long pixels = static_cast<long>(shaded.Width()) * shaded.Height();
  std::printf("%s: %d x %d, %d bits per pixel, %ld of %ld pixels white\n", argv[2], shaded.Width(),
              shaded.Height(), shaded.BitDepth(), CountWhitePixels(shaded), pixels);

  if (argc == 4) {
    shaded.ChangeBitDepth(8);
    if (!shaded.SaveToFile(argv[3])) {
      std::fprintf(stderr, "%s: %s could not be written\n", argv[0], argv[3]);
      return 1;
    }
    std::printf("%s: 8-bit copy written\n", argv[3]);
  }
  return 0;
}
