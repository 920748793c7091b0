// Bytes become a picture of 4 or 8 bits, which is saved run-length coded and read back by the
// variant reading. It must come back exactly, in no more bytes than the encoder's bound, and the
// row writer must write the save's bytes.
//
// The bytes: the depth and header form, the width (two bytes), the height, then pairs of a
// repeat count and an index that paint the pixels in rows from the top; pixels beyond the pairs
// count up through the table, so that short inputs still give rows that do not compress.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmp/rle_encoder.h"
#include "bwshade/image.h"
#include "fuzz_support.h"

namespace bwshade {
namespace {

using fuzz::Fail;

constexpr std::size_t kPictureBytes = 4;
constexpr int kMaxWidth = 1200;  // several 255-pixel runs and absolute chunks a row
constexpr int kMaxHeight = 12;

// Every entry its own colour, so the nearest entry of an entry's colour is that entry.
Pixel EntryColour(int index) {
  return Pixel{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(255 - index),
               static_cast<std::uint8_t>(index * 7), 0};
}

bool SamePixel(Pixel a, Pixel b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

RasterImage Picture(int depth, int width, int height, const std::uint8_t* pairs, std::size_t size) {
  RasterImage image;
  image.ChangeBitDepth(depth);
  image.Resize(width, height);
  const int entries = image.PaletteSize();
  for (int i = 0; i < entries; ++i) image.SetPaletteEntry(i, EntryColour(i));
  std::size_t next = 0;
  int repeats = 0;
  int index = 0;
  for (int pixel = 0; pixel < width * height; ++pixel) {
    if (repeats == 0 && next + 1 < size) {
      repeats = pairs[next] + 1;
      index = pairs[next + 1] % entries;
      next += 2;
    } else if (repeats == 0) {
      index = (index + 1) % entries;
      repeats = 1;
    }
    image.PixelAt(pixel % width, pixel / width) = EntryColour(index);
    --repeats;
  }
  return image;
}

std::vector<std::uint8_t> RowWriterBytes(const RasterImage& image, const BmpSaveOptions& options) {
  std::vector<Pixel> table;
  for (int i = 0; i < image.PaletteSize(); ++i) table.push_back(image.PaletteEntry(i));
  std::vector<std::uint8_t> bytes;
  BmpRowWriter writer(bytes, image.Width(), image.Height(), image.BitDepth(), table.data(),
                      options);
  std::vector<Pixel> row(static_cast<std::size_t>(image.Width()));
  for (int y = image.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.Width(); ++x) row[static_cast<std::size_t>(x)] = image.PixelAt(x, y);
    if (!writer.WriteRows(row.data(), 1)) Fail("the row writer takes every row");
  }
  if (!writer.Finish()) Fail("the row writer finishes");
  return bytes;
}

void CheckRoundTrip(const std::uint8_t* data, std::size_t size) {
  const int depth = (data[0] & 1) != 0 ? 8 : 4;
  BmpSaveOptions options;
  options.runLength = true;
  options.v5Header = (data[0] & 2) != 0;
  const int width = (data[1] | data[2] << 8) % kMaxWidth + 1;
  const int height = data[3] % kMaxHeight + 1;
  RasterImage image = Picture(depth, width, height, data + kPictureBytes, size - kPictureBytes);

  std::vector<std::uint8_t> saved;
  if (!image.SaveToMemory(saved, options)) Fail("a run-length save succeeds");
  const std::size_t headerAndTable =
      std::size_t{14} + (options.v5Header ? 124 : 40) + (std::size_t{4} << depth);
  const std::size_t bound =
      headerAndTable + static_cast<std::size_t>(height) * MaxRleRowBytes(width) + 2;
  if (saved.size() > bound) Fail("the codes stay within the encoder's bound");
  if (RowWriterBytes(image, options) != saved) Fail("the row writer writes the save's bytes");

  RasterImage loaded;
  LoadReport report;
  if (!loaded.LoadFromMemory(saved.data(), saved.size(), report, BmpDialect::kCommonVariants) ||
      loaded.Width() != width || loaded.Height() != height || loaded.BitDepth() != depth) {
    Fail("the variant reading reads the save");
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!SamePixel(loaded.PixelAt(x, y), image.PixelAt(x, y))) Fail("every pixel comes back");
    }
  }
}

}  // namespace
}  // namespace bwshade

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= bwshade::kPictureBytes) bwshade::CheckRoundTrip(data, size);
  return 0;
}
