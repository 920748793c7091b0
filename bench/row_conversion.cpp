// The row reader and writer convert a picture of any size in memory of a few rows: this program
// makes a large 24-bit picture row by row, or converts one row by row (read with BmpRowReader in
// the variant dialect, written with BmpRowWriter at the same depth with a 124-byte header) and
// reports its own peak resident memory and the time the conversion took.
//
// Usage: row_conversion make OUT.bmp [WIDTH HEIGHT]   (default 8000 x 6000, 48 Mpx)
//        row_conversion convert IN.bmp OUT.bmp
#include <bwshade/bmp_rows.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRowsPerPass = 16;

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A picture whose every row differs, so that nothing compresses or repeats by accident.
int Make(const char* path, int width, int height) {
  bwshade::BmpRowWriter writer(path, width, height, 24, nullptr, bwshade::BmpSaveOptions{});
  std::vector<bwshade::Pixel> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x)] =
          bwshade::Pixel{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(x ^ y),
                         static_cast<std::uint8_t>(y * 3), 0};
    }
    if (!writer.WriteRows(row.data(), 1)) return 1;
  }
  return writer.Finish() ? 0 : 1;
}

int Convert(const char* input, const char* output) {
  const auto start = std::chrono::steady_clock::now();
  bwshade::BmpRowReader reader(input, bwshade::LoadOptions{bwshade::BmpDialect::kCommonVariants});
  if (reader.Report().outcome != bwshade::LoadOutcome::kLoaded) return 1;
  std::vector<bwshade::Pixel> palette;
  for (int i = 0; reader.BitDepth() <= 8 && i < reader.PaletteSize(); ++i) {
    palette.push_back(reader.PaletteEntry(i));
  }
  bwshade::BmpSaveOptions options;
  options.v5Header = true;
  options.topDown = reader.Height() > 1 && reader.RowY(0) == 0;
  bwshade::BmpRowWriter writer(output, reader.Width(), reader.Height(), reader.BitDepth(),
                               palette.empty() ? nullptr : palette.data(), options);
  writer.SetResolution(reader.HorizontalResolution(), reader.VerticalResolution());
  std::vector<bwshade::Pixel> rows(static_cast<std::size_t>(reader.Width()) * kRowsPerPass);
  for (int count; (count = reader.ReadRows(rows.data(), kRowsPerPass)) > 0;) {
    if (!writer.WriteRows(rows.data(), count)) return 1;
  }
  if (!writer.Finish()) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d x %d (%.1f Mpx): %.2f s, peak resident memory %.1f MiB\n", reader.Width(),
              reader.Height(), reader.Width() * static_cast<double>(reader.Height()) / 1e6, seconds,
              static_cast<double>(PeakResidentKiB()) / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "make") == 0) {
    const int width = argc >= 5 ? std::atoi(argv[3]) : 8000;
    const int height = argc >= 5 ? std::atoi(argv[4]) : 6000;
    return Make(argv[2], width, height);
  }
  if (argc == 4 && std::strcmp(argv[1], "convert") == 0) return Convert(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: row_conversion make OUT.bmp [WIDTH HEIGHT]\n"
               "       row_conversion convert IN.bmp OUT.bmp\n");
  return 2;
}
