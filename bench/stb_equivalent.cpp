// What a user would write with stb_image instead of bwshade: load the whole picture as 8-bit RGB,
// whiten the bright pixels with the same formula, and write a 24-bit BMP by hand with the headers
// that bwshade writes. stb_image reads no resolution, so it is taken from the input's header.
//
// Usage: stb_equivalent IN OUT
#include <cstdint>
#include <cstdio>
#include <vector>

#include "comparison_output.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb/stb_image.h>  // a system include: its own warnings are not ours

namespace {

// Pixels per metre from bytes 38 to 45 of the file; 0 where they cannot be read.
void ReadResolution(const char* path, std::int32_t resolution[2]) {
  std::uint8_t head[46] = {};
  if (std::FILE* file = std::fopen(path, "rb")) {
    if (std::fread(head, 1, sizeof head, file) != sizeof head) head[38] = head[42] = 0;
    std::fclose(file);
  }
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* field = head + 38 + 4 * i;
    resolution[i] =
        static_cast<std::int32_t>(std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 |
                                  std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24);
  }
}

// Whitens the bright pixels of an RGB picture stored top row first, all but its last column and
// its last (bottom) row.
void Shade(std::uint8_t* rgb, int width, int height) {
  for (int y = 0; y < height - 1; ++y) {
    std::uint8_t* pixel = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width - 1; ++x, pixel += 3) {
      if (comparison::IsBright(pixel[0], pixel[1], pixel[2])) pixel[0] = pixel[1] = pixel[2] = 255;
    }
  }
}

bool WriteBmp24(const char* path, const std::uint8_t* rgb, int width, int height,
                const std::int32_t resolution[2]) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  const std::size_t rowLength = comparison::RowLength24(width);
  comparison::WriteHeaders24(out, width, height, resolution[0], resolution[1]);
  std::vector<std::uint8_t> row(rowLength, 0);
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* pixel =
        rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width; ++x, pixel += 3) {
      row[3 * static_cast<std::size_t>(x)] = pixel[2];
      row[3 * static_cast<std::size_t>(x) + 1] = pixel[1];
      row[3 * static_cast<std::size_t>(x) + 2] = pixel[0];
    }
    std::fwrite(row.data(), 1, rowLength, out);
  }
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stb_equivalent IN OUT\n");
    return 2;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  std::uint8_t* rgb = stbi_load(argv[1], &width, &height, &channels, 3);
  if (rgb == nullptr) {
    std::fprintf(stderr, "stb_image: %s\n", stbi_failure_reason());
    return 1;
  }
  std::int32_t resolution[2];
  ReadResolution(argv[1], resolution);
  Shade(rgb, width, height);
  const bool written = WriteBmp24(argv[2], rgb, width, height, resolution);
  stbi_image_free(rgb);
  return written ? 0 : 1;
}
