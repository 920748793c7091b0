// Reads a BMP row by row, dithers each row to DEPTH bits (1, 4 or 8) with the standard table as
// it arrives, and writes it: the streamed road that bmp2bw takes, in memory of a few rows, to set
// against dither_file's whole image and Pillow's convert("1").
//
// Usage: dither_stream IN OUT DEPTH METHOD (the names of dither_file)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/dither_method_names.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/image.h"
#include "utilities/dither_rows.h"

namespace {

// Error diffusion takes the rows bottom first, as a bottom-up file holds them.
bool Stream(const char* in, const char* out, int depth, bwshade::DitherMethod method) {
  bwshade::RasterImage holder;
  if (!holder.ChangeBitDepth(depth)) return false;
  std::vector<bwshade::Pixel> table(static_cast<std::size_t>(holder.PaletteSize()));
  for (int i = 0; i < holder.PaletteSize(); ++i)
    table[static_cast<std::size_t>(i)] = holder.PaletteEntry(i);
  bwshade::BmpRowReader reader(in, bwshade::LoadOptions{});
  const int width = reader.Width();
  const int height = reader.Height();
  if (width == 0 || reader.RowY(0) != height - 1) return false;
  bwshade::DitherRows ditherer(method, width, height, table.data(), holder.PaletteSize());
  bwshade::BmpRowWriter writer(out, width, height, depth, table.data(), bwshade::BmpSaveOptions{});
  writer.SetResolution(reader.HorizontalResolution(), reader.VerticalResolution());
  std::vector<bwshade::Pixel> row(static_cast<std::size_t>(width));
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(width));
  if (!ditherer.IsReady()) return false;
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    if (reader.ReadRows(row.data(), 1) != 1) return false;
    ditherer.DitherRow(row.data(), reader.RowY(fileRow), indices.data());
    if (!writer.WriteRows(row.data(), 1)) return false;
  }
  return writer.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  bwshade::DitherMethod method{};
  if (argc != 5 || !bench::MethodNamed(argv[4], method)) {
    std::fprintf(stderr, "usage: dither_stream IN OUT DEPTH METHOD\n");
    return 2;
  }
  return Stream(argv[1], argv[2], std::atoi(argv[3]), method) ? 0 : 1;
}
