// convert_rows.cpp: converts a BMP picture of any size row by row, in memory of a few rows.
//
// Usage: convert_rows INPUT.bmp OUTPUT.bmp [MAX-PIXELS]
//
// Reads INPUT in any of the common variants (RLE, top-down, bit fields, OS/2 headers, ...) and
// writes OUTPUT at the same depth and colour table with a 124-byte header, which other programs
// read with alpha at 32 bits. Pictures of more than MAX-PIXELS pixels are refused before anything
// is allocated. OUTPUT is replaced only by a complete picture.
#include <bwshade/bmp_rows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRowsPerPass = 16;

int Fail(const char* path, const char* reason) {
  std::fprintf(stderr, "convert_rows: %s: %s\n", path, reason);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: convert_rows INPUT.bmp OUTPUT.bmp [MAX-PIXELS]\n");
    return 2;
  }
  bwshade::LoadOptions loadOptions;
  loadOptions.dialect = bwshade::BmpDialect::kCommonVariants;
  if (argc == 4) loadOptions.maxPixels = std::strtoll(argv[3], nullptr, 10);
  bwshade::BmpRowReader reader(argv[1], loadOptions);
  if (reader.Report().outcome != bwshade::LoadOutcome::kLoaded) {
    return Fail(argv[1], bwshade::DescribeLoad(reader.Report()).c_str());
  }

  std::vector<bwshade::Pixel> palette;
  if (reader.BitDepth() <= 8) {
    for (int i = 0; i < reader.PaletteSize(); ++i) palette.push_back(reader.PaletteEntry(i));
  }
  bwshade::BmpSaveOptions saveOptions;
  saveOptions.v5Header = true;
  // The rows come in the input's file order, so the output keeps that order.
  saveOptions.topDown = reader.Height() > 1 && reader.RowY(0) == 0;
  bwshade::BmpRowWriter writer(argv[2], reader.Width(), reader.Height(), reader.BitDepth(),
                               palette.empty() ? nullptr : palette.data(), saveOptions);
  writer.SetResolution(reader.HorizontalResolution(), reader.VerticalResolution());

  std::vector<bwshade::Pixel> rows(static_cast<std::size_t>(reader.Width()) * kRowsPerPass);
  for (int count; (count = reader.ReadRows(rows.data(), kRowsPerPass)) > 0;) {
    if (!writer.WriteRows(rows.data(), count)) return Fail(argv[2], "could not be written");
  }
  if (reader.Report().outcome != bwshade::LoadOutcome::kLoaded) {
    return Fail(argv[1], bwshade::DescribeLoad(reader.Report()).c_str());
  }
  if (!writer.Finish()) return Fail(argv[2], "could not be written");
  return 0;
}
