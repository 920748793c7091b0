/*
 * Builds repeatable test pictures and names temporary files for the benchmarks. A picture gets its
 * depth and size first; each pixel then takes gradient levels shifted by seeded noise and is
 * reduced to a colour that the depth can store. File names resolve into one folder, made on first
 * use and deleted at exit.
 */
#include "bench_pictures.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace bwshade::bench {
namespace {

// xorshift32: the same noise on every machine and compiler.
std::uint32_t NextNoise(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::uint8_t Level(int ramp, std::uint32_t noise) {
  // The noise shifts the ramp by -32 to 31, so ramp 250 with a remainder of 63 gives 281, clamped
  // to 255.
  const int value = ramp + static_cast<int>(noise % 64) - 32;
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

Pixel RepresentableColour(const RasterImage& image, Pixel colour, std::uint32_t noise) {
  switch (image.BitDepth()) {
    case 1:
    case 4:
    case 8:
      return image.PaletteEntry(static_cast<int>((colour.green + noise) %
                                                 static_cast<std::uint32_t>(image.PaletteSize())));
    case 16:
      // Clearing the low three bits leaves five per channel: 255 becomes 248.
      return Pixel{static_cast<std::uint8_t>(colour.blue & 0xF8),
                   static_cast<std::uint8_t>(colour.green & 0xF8),
                   static_cast<std::uint8_t>(colour.red & 0xF8), 0};
    default:
      return colour;
  }
}

class ScratchFolder {
 public:
  ScratchFolder()
      : path(std::filesystem::temp_directory_path() /
             ("bwshade-bench-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
  }
  const std::filesystem::path path;
};

}  // namespace

void PaintPicture(RasterImage& image) {
  // The seed must not be zero, since xorshift would then yield zero forever.
  std::uint32_t state = 2463534242u;
  const int width = image.Width();
  const int height = image.Height();
  for (int x = 0; x < width; ++x) {
    Pixel* column = image.ColumnPixels(x);
    for (int y = 0; y < height; ++y) {
      const int across = 255 * x / width;
      const int down = 255 * y / height;
      const std::uint32_t noise = NextNoise(state);
      const Pixel colour{Level((across + down) / 2, noise), Level(255 - down, noise >> 8),
                         Level(across, noise >> 16), static_cast<std::uint8_t>(noise >> 24)};
      column[y] = RepresentableColour(image, colour, noise >> 4);
    }
  }
}

void MakePicture(RasterImage& image, int depth, int width, int height) {
  // Painting comes last because it reads the depth, colour table and size set here.
  image.ChangeBitDepth(depth);
  image.Resize(width, height);
  PaintPicture(image);
}

std::string ScratchPath(const std::string& name) {
  static const ScratchFolder folder;
  return (folder.path / name).string();
}

}  // namespace bwshade::bench
