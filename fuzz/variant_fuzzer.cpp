// Bytes are read as a BMP picture of the common variants, from memory, by the image load, by the
// public row reader under a limit taken from the input, and by the streaming shade job. Besides
// crashes and sanitizer reports it checks what must hold for any input: the report agrees with
// the result, an image is within the size limit and has the depth its coding gives, the row
// reader refuses what is over its limit and otherwise gives the load's rows and report, the shade
// job writes the picture's size, and a file that the strict load reads as what it is gives exactly
// the strict load's image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/image.h"
#include "bwshade/load_report.h"
#include "bwshade/picture_pipeline.h"
#include "fuzz_support.h"

namespace {

using bwshade::BmpDialect;
using bwshade::BmpLayout;
using bwshade::LoadOutcome;
using bwshade::LoadReport;
using bwshade::Pixel;
using bwshade::RasterImage;
using bwshade::fuzz::Fail;

// Larger pictures only slow the run down; the resource-limit tests cover them.
constexpr std::int64_t kMaxLoadedPixels = std::int64_t{1} << 16;

bool SamePixel(Pixel a, Pixel b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

void CheckReport(const RasterImage& image, bool loaded, const LoadReport& report,
                 const BmpLayout& layout) {
  if (!bwshade::IsStorableSize(image.Width(), image.Height())) Fail("the image is storable");
  if (loaded != report.Loaded()) Fail("the result agrees with the report");
  if (!loaded) return;
  if (image.Width() != layout.width || image.Height() != layout.height) {
    Fail("the image has the picture's size");
  }
  // Two-bit files are held at 4 bits, every other file at its own depth.
  const int fileDepth = layout.infoHeader.biBitCount;
  if (image.BitDepth() != (fileDepth == 2 ? 4 : fileDepth)) Fail("the image has the file's depth");
  if (report.rowsExpected != image.Height()) Fail("the report expects the picture's rows");
  const bool cut = report.outcome == LoadOutcome::kRowsCutShort;
  if (cut != (report.rowsPresent < report.rowsExpected)) Fail("only a cut picture lacks rows");
}

// The strict load reads such a file as what it is: a Windows header, its masks and colour table
// whole and before the pixel data, no biClrUsed that would shorten the table it reads.
bool StrictReadsAsItIs(const BmpLayout& layout, const LoadReport& variantReport) {
  const std::uint32_t headerSize = layout.infoHeader.biSize;
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    return false;
  }
  if (!variantReport.Loaded()) return false;
  const std::int64_t pixelOffset = static_cast<std::int32_t>(layout.fileHeader.bfOffBits);
  const std::int64_t headerEnd = 14 + std::int64_t{headerSize};
  const int bits = layout.infoHeader.biBitCount;
  if (bits > 8) {
    const bool masksAfter = headerSize == 40 && layout.infoHeader.biCompression == 3;
    return pixelOffset >= headerEnd + (masksAfter ? 12 : 0);
  }
  const std::int64_t fullTable = 4 * (std::int64_t{1} << bits);
  const std::uint32_t used = layout.infoHeader.biClrUsed;
  return pixelOffset - headerEnd >= fullTable && (used == 0 || used >= (1U << bits));
}

void CheckSameAsStrict(const RasterImage& variant, const LoadReport& variantReport,
                       const std::uint8_t* data, std::size_t size) {
  RasterImage strict;
  LoadReport strictReport;
  if (!strict.LoadFromMemory(data, size, strictReport, BmpDialect::kStrict)) return;
  if (strict.Width() != variant.Width() || strict.Height() != variant.Height() ||
      strict.BitDepth() != variant.BitDepth() ||
      strict.HorizontalResolution() != variant.HorizontalResolution() ||
      strict.VerticalResolution() != variant.VerticalResolution()) {
    Fail("the strict load's size, depth and resolution");
  }
  if (strictReport.outcome != variantReport.outcome ||
      strictReport.rowsPresent != variantReport.rowsPresent) {
    Fail("the strict load's outcome");
  }
  for (int i = 0; i < strict.PaletteSize() && i < 256; ++i) {
    if (!SamePixel(strict.PaletteEntry(i), variant.PaletteEntry(i))) {
      Fail("the strict load's colour table");
    }
  }
  for (int x = 0; x < strict.Width(); ++x) {
    for (int y = 0; y < strict.Height(); ++y) {
      if (!SamePixel(strict.PixelValue(x, y), variant.PixelValue(x, y))) {
        Fail("the strict load's pixels");
      }
    }
  }
}

// The streaming shade job on the variants, top-down files included, writes a 24-bit picture of
// the input's size.
void CheckShadeStream(const std::uint8_t* data, std::size_t size, const BmpLayout& layout) {
  bwshade::PictureSteps steps;
  steps.load.dialect = BmpDialect::kCommonVariants;
  steps.shade = true;
  std::vector<std::uint8_t> output;
  const bwshade::ConversionReport report = bwshade::ConvertPicture(
      bwshade::PictureSource::Memory(data, size), steps, bwshade::PictureSink::Memory(output));
  if (!report.load.Loaded()) return;
  if (!report.Succeeded()) Fail("the shade job writes to memory");
  RasterImage written;
  if (!written.LoadFromMemory(output.data(), output.size())) Fail("the shade output loads");
  if (written.Width() != layout.width || written.Height() != layout.height ||
      written.BitDepth() != 24) {
    Fail("the shade output has the input's size at 24 bits");
  }
}

// A limit from the input's last bytes: from below 1, which acts as 1, to beyond the pictures the
// target loads.
std::int64_t LimitOf(const std::uint8_t* data, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size > 3 ? size - 3 : 0; i < size; ++i) value = value << 8 | data[i];
  return std::int64_t{value % std::uint32_t{2 * kMaxLoadedPixels}} - 8;
}

// The row reader under a random limit: over it, kTooLarge; within it, the load's picture row by
// row, in reads of a changing number of rows, and the load's report at the end.
void CheckRowReader(const std::uint8_t* data, std::size_t size, const LoadReport& headers,
                    const BmpLayout& layout, const RasterImage& image,
                    const LoadReport& loadReport) {
  const std::int64_t limit = LimitOf(data, size);
  bwshade::BmpRowReader reader(data, size,
                               bwshade::LoadOptions{BmpDialect::kCommonVariants, limit});
  const LoadOutcome outcome = reader.Report().outcome;
  if (headers.outcome != LoadOutcome::kLoaded) {
    if (outcome != headers.outcome) Fail("the row reader refuses as the load does");
    return;
  }
  const bool overLimit =
      std::int64_t{layout.width} * layout.height > std::max<std::int64_t>(limit, 1);
  if (overLimit != (outcome == LoadOutcome::kTooLarge)) Fail("the row reader keeps its limit");
  // A load that found no memory has no picture to compare with.
  if (overLimit || !loadReport.Loaded()) return;
  if (outcome != LoadOutcome::kLoaded || reader.Width() != image.Width() ||
      reader.Height() != image.Height() || reader.BitDepth() != image.BitDepth()) {
    Fail("the row reader reads the load's picture");
  }
  const auto width = static_cast<std::size_t>(image.Width());
  std::vector<Pixel> rows(width * 5);
  int fileRow = 0;
  for (int want = 1;; want = want % 5 + 1) {
    const int count = reader.ReadRows(rows.data(), want);
    if (count == 0) break;
    for (int i = 0; i < count; ++i, ++fileRow) {
      for (int x = 0; x < image.Width(); ++x) {
        if (!SamePixel(rows[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(x)],
                       image.PixelValue(x, reader.RowY(fileRow)))) {
          Fail("the row reader's rows are the load's");
        }
      }
    }
  }
  if (fileRow != image.Height() || reader.Report().outcome != loadReport.outcome ||
      reader.Report().rowsPresent != loadReport.rowsPresent) {
    Fail("the row reader ends with the load's report");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bwshade::MemorySource headerSource(data, size);
  bwshade::BmpReader headerReader(headerSource, BmpDialect::kCommonVariants);
  const LoadReport headers = headerReader.ReadHeaders();
  const BmpLayout& layout = headerReader.Layout();
  if (headers.Loaded() && std::int64_t{layout.width} * layout.height > kMaxLoadedPixels) return -1;

  RasterImage image;
  LoadReport report;
  const bool loaded = image.LoadFromMemory(data, size, report, BmpDialect::kCommonVariants);
  CheckReport(image, loaded, report, layout);
  CheckRowReader(data, size, headers, layout, image, report);
  if (!loaded) return 0;
  if (StrictReadsAsItIs(layout, report)) CheckSameAsStrict(image, report, data, size);
  CheckShadeStream(data, size, layout);
  return 0;
}
