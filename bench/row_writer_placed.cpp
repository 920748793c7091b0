// Writes a picture of any size through the public row writer as a top-down source gives it, top
// row first, placing each row at its offset in a bottom-up file; prints the peak resident memory,
// which stays at a few rows whatever the size. Arguments: output path, width, height.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bwshade/image.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: row_writer_placed output.bmp width height\n");
    return 2;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  bwshade::BmpRowWriter writer(argv[1], width, height, 24, nullptr, bwshade::BmpSaveOptions{});
  std::vector<bwshade::Pixel> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x)] =
          bwshade::Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                         static_cast<std::uint8_t>(x ^ y), 0};
    }
    if (!writer.WriteRowsAt(height - 1 - y, row.data(), 1)) return 1;
  }
  if (!writer.Finish()) return 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%d x %d: peak resident %ld KiB\n", width, height, usage.ru_maxrss);
  return 0;
}
