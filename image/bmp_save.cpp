// Saving an image: the writer encodes the file's rows straight from the image's columns. Every
// write is checked, so a full disk or a failed close is reported instead of a damaged file
// passing as saved.
#include "bmp/bit_depths.h"
#include "bmp/bmp_writer.h"
#include "bmp/file_stream.h"
#include "bmp/nearest_colour_search.h"
#include "bwshade/raster_image.h"
#include "image/column_rows.h"

namespace bwshade {
namespace {

// The 2-bit form takes a 4-bit image whose every pixel the 4-bit save writes as entry 0 to 3:
// the nearest of those four is then the same entry.
bool HoldsTheForm(const RasterImage& image, const BmpSaveOptions& options) {
  if (!options.twoBit) return true;
  if (image.BitDepth() != 4 || image.Height() < 1) return false;
  Pixel table[16];
  for (int index = 0; index < 16; ++index) table[index] = image.PaletteEntry(index);
  const auto height = static_cast<std::size_t>(image.Height());
  std::vector<std::uint8_t> indices(height);
  for (int x = 0; x < image.Width(); ++x) {
    NearestColourSearch::ForTable(table, 16).FindEach(image.ColumnPixels(x), image.Height(),
                                                      indices.data());
    for (const std::uint8_t index : indices) {
      if (index > 3) return false;
    }
  }
  return true;
}

}  // namespace

bool RasterImage::SaveToFile(const char* path) { return SaveToFile(path, BmpSaveOptions{}); }

bool RasterImage::SaveToMemory(std::vector<std::uint8_t>& bytes) {
  return SaveToMemory(bytes, BmpSaveOptions{});
}

bool RasterImage::SaveToFile(const char* path, const BmpSaveOptions& options) {
  // A form that cannot be written is refused before the file is opened and emptied.
  if (!IsWritableForm(bitDepth, options) || !HoldsTheForm(*this, options)) return false;
  FileStream stream(path, "wb");
  if (!stream.IsOpen()) return false;
  FileSink sink(stream.Get());
  const bool written = SaveTo(sink, options);
  return stream.Close() && written;
}

bool RasterImage::SaveToMemory(std::vector<std::uint8_t>& bytes, const BmpSaveOptions& options) {
  bytes.clear();
  MemorySink sink(bytes);
  if (HoldsTheForm(*this, options) && SaveTo(sink, options)) return true;
  bytes.clear();
  return false;
}

bool RasterImage::SaveTo(ByteSink& sink, const BmpSaveOptions& options) {
  if (IsIndexedDepth(bitDepth) && palette == nullptr && !InstallPalette()) return false;
  BmpPictureFormat format;
  format.width = width;
  format.height = height;
  format.bitDepth = options.twoBit ? 2 : bitDepth;
  format.xResolution = xResolution;
  format.yResolution = yResolution;
  format.palette = palette;
  format.options = options;
  BmpWriter writer(sink, format, kWholeImageBufferBytes);
  if (!writer.WriteHeaders()) return false;
  ImageColumns columns(*this);
  return WriteFromColumns(writer, format, columns) && writer.Finish();
}

}  // namespace bwshade
