// Saving an image: the writer encodes the file's rows straight from the image's columns. Every
// write is checked, so a full disk or a failed close is reported instead of a damaged file
// passing as saved.
#include "bmp/bit_depths.h"
#include "bmp/bmp_writer.h"
#include "bmp/file_stream.h"
#include "bwshade/raster_image.h"
#include "image/column_rows.h"

namespace bwshade {

bool RasterImage::SaveToFile(const char* path) { return SaveToFile(path, BmpSaveOptions{}); }

bool RasterImage::SaveToMemory(std::vector<std::uint8_t>& bytes) {
  return SaveToMemory(bytes, BmpSaveOptions{});
}

bool RasterImage::SaveToFile(const char* path, const BmpSaveOptions& options) {
  // A form that cannot be written is refused before the file is opened and emptied.
  if (!IsWritableForm(bitDepth, options)) return false;
  FileStream stream(path, "wb");
  if (!stream.IsOpen()) return false;
  FileSink sink(stream.Get());
  const bool written = SaveTo(sink, options);
  return stream.Close() && written;
}

bool RasterImage::SaveToMemory(std::vector<std::uint8_t>& bytes, const BmpSaveOptions& options) {
  bytes.clear();
  MemorySink sink(bytes);
  if (SaveTo(sink, options)) return true;
  bytes.clear();
  return false;
}

bool RasterImage::SaveTo(ByteSink& sink, const BmpSaveOptions& options) {
  if (IsIndexedDepth(bitDepth) && palette == nullptr && !InstallPalette()) return false;
  BmpPictureFormat format;
  format.width = width;
  format.height = height;
  format.bitDepth = bitDepth;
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
