// The in-memory raster image of bwshade: pixels held whole, column by column, with a bit depth
// that says how the image is read from and written to a BMP file, an optional colour table and a
// resolution. No operation prints, logs or throws; a false result is the only report of failure.
// Copies are deep; a const image may be copied by several threads at once.
#ifndef BWSHADE_RASTER_IMAGE_H
#define BWSHADE_RASTER_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bwshade/bmp_save_options.h"
#include "bwshade/image_limits.h"
#include "bwshade/load_report.h"
#include "bwshade/pixel.h"

namespace bwshade {

class OpenedSource;
class ByteSink;

class RasterImage {
 public:
  // A 24-bit 1 x 1 image without colour table, its pixel white with alpha 0, resolution unset.
  RasterImage();
  // A deep copy: depth, size, colour table and pixels. Reads the source's resolution in whole
  // dots per inch, so an unset source resolution becomes 3780 and the copy's may differ by one.
  // Without storage for the source's size the copy stays 1 x 1 (its top-left pixel) instead.
  RasterImage(RasterImage& source);
  // The same copy without touching the source: an unset source resolution is read as 3780.
  RasterImage(const RasterImage& source);
  // Replaces this image by such a copy of source.
  RasterImage& operator=(const RasterImage& source);
  // Takes source's pixels, table and resolution; source is left a valid 1 x 1 image (the default
  // one). Moves allocate nothing.
  RasterImage(RasterImage&& source) noexcept;
  RasterImage& operator=(RasterImage&& source) noexcept;
  ~RasterImage();

  int Width() const;
  int Height() const;
  // Bits per pixel of the file form: 1, 4, 8, 16, 24 or 32.
  int BitDepth() const;

  // The stored pixel nearest to (x, y): coordinates are clamped onto the image's edges.
  Pixel& PixelAt(int x, int y);
  const Pixel& PixelAt(int x, int y) const;
  // The Height() pixels of column x (clamped like PixelAt), top row first; valid until Resize.
  Pixel* ColumnPixels(int x);
  const Pixel* ColumnPixels(int x) const;

  // Replaces the pixels by newWidth x newHeight white pixels with alpha 0. False, and nothing
  // changes, for a size outside IsStorableSize or when the storage cannot be obtained.
  bool Resize(int newWidth, int newHeight);
  // Sets the depth (1, 4, 8, 16, 24 or 32; false otherwise) and installs the standard colour table
  // at 1, 4 and 8 bits, none at other depths. Pixels are untouched.
  bool ChangeBitDepth(int depth);

  // 2 to the bit depth, but 2^24 at 32 bits: 2, 16, 256, 65536, 16777216, 16777216.
  int PaletteSize() const;
  // Colour-table entry index, or white with alpha 0 when the table does not hold it.
  Pixel PaletteEntry(int index) const;
  // Stores colour (alpha included) as entry index; false when the table does not hold it.
  bool SetPaletteEntry(int index, Pixel colour);
  // Writes the standard table of the depth into the existing table; false at 16, 24 and 32 bits.
  bool FillStandardPalette();
  // Fills the table with an even grey ramp from black to white; false at 16, 24 and 32 bits.
  bool FillGreyPalette();
  // Sets entries 0 to count - 1 to colours (alpha included) and every later entry to the last of
  // them, so that nearest colours, the lowest index among equals, never take those; false,
  // changing nothing, at 16, 24 and 32 bits, for null colours and for count outside 1 to 2^depth.
  bool SetPalette(const Pixel* colours, int count);

  // Resolution in dots per inch, truncated; an unset resolution is first set to 3780 per metre.
  int HorizontalDpi();
  int VerticalDpi();
  // Sets both resolutions from dots per inch, truncated (0 makes a resolution unset again); a
  // value beyond the 32-bit range of pixels per metre saturates.
  void SetResolutionDpi(int horizontalDpi, int verticalDpi);
  // Resolution in pixels per metre as stored; 0 means unset.
  int HorizontalResolution() const;
  int VerticalResolution() const;

  // A copy of the pixel nearest to (x, y), clamped like PixelAt.
  Pixel PixelValue(int x, int y) const;
  // Stores all four bytes of pixel at (x, y); false, writing nothing, outside the image.
  bool StorePixel(int x, int y, Pixel pixel);

  // Reads a BMP file (see bwshade/bmp_format.h). False when it cannot be opened or is refused:
  // then the image is 1 x 1, 1 bit, one white pixel, except after a wrong signature, which leaves
  // the image untouched. Pixel rows cut short by the end of the file still load (true).
  bool LoadFromFile(const char* path);
  // The same load, reading the BMP files of dialect; report says what it found.
  bool LoadFromFile(const char* path, LoadReport& report, BmpDialect dialect = BmpDialect::kStrict);
  // LoadFromFile on a file holding the size bytes at data: the same result and image state.
  // Null data of a nonzero size counts as a file that cannot be opened.
  bool LoadFromMemory(const std::uint8_t* data, std::size_t size);
  bool LoadFromMemory(const std::uint8_t* data, std::size_t size, LoadReport& report,
                      BmpDialect dialect = BmpDialect::kStrict);
  // The loads with limits of the caller's: a picture of more than options.maxPixels pixels is
  // kTooLarge before anything is allocated. A load takes the picture's storage (4 bytes a pixel)
  // once the headers are judged, and beside it at most a few rows, as far as the data holds them.
  bool LoadFromFile(const char* path, LoadReport& report, const LoadOptions& options);
  bool LoadFromMemory(const std::uint8_t* data, std::size_t size, LoadReport& report,
                      const LoadOptions& options);
  // Writes the image as a BMP file at its depth; false when any byte could not be written.
  // An indexed image without colour table is given the standard table first.
  bool SaveToFile(const char* path);
  // Replaces bytes by the file SaveToFile writes; false (bytes emptied) without the memory.
  bool SaveToMemory(std::vector<std::uint8_t>& bytes);
  // The saves in the forms of options (bwshade/bmp_save_options.h); BmpSaveOptions{} writes
  // exactly what the forms above write.
  bool SaveToFile(const char* path, const BmpSaveOptions& options);
  bool SaveToMemory(std::vector<std::uint8_t>& bytes, const BmpSaveOptions& options);

  // Row routines: (row bytes, buffer length in bytes, image row y with 0 <= y < Height()). Each
  // returns false, touching nothing, when the buffer is null or too short for the width. Decoders
  // look indices up in the colour table; encoders write only the row's data bytes.
  bool DecodeRow1(const std::uint8_t* row, int length, int y);
  bool DecodeRow4(const std::uint8_t* row, int length, int y);
  bool DecodeRow8(const std::uint8_t* row, int length, int y);
  bool DecodeRow24(const std::uint8_t* row, int length, int y);
  bool DecodeRow32(const std::uint8_t* row, int length, int y);
  bool EncodeRow1(std::uint8_t* row, int length, int y) const;
  bool EncodeRow4(std::uint8_t* row, int length, int y) const;
  bool EncodeRow8(std::uint8_t* row, int length, int y) const;
  bool EncodeRow24(std::uint8_t* row, int length, int y) const;
  bool EncodeRow32(std::uint8_t* row, int length, int y) const;

  // Index of the colour-table entry nearest to colour by squared distance of blue, green and red;
  // the lowest index among equals; 0 at depths without a table.
  std::uint8_t NearestPaletteIndex(const Pixel& colour) const;

 private:
  friend class ImageStorageAccess;
  Pixel* Column(int x) const;
  void TakeFrom(RasterImage& source) noexcept;
  Pixel* ObtainStorage(std::size_t pixelCount);
  void ReleaseStorage();
  void CopyFrom(const RasterImage& source);
  void CopyResolutionOf(const RasterImage& source);
  bool InstallPalette();
  // Resize without painting the pixels white, for a load that paints every pixel itself.
  bool Reallocate(int newWidth, int newHeight);
  void ResetAfterFailedLoad();
  bool LoadFrom(OpenedSource& opened, LoadReport& report, const LoadOptions& options);
  bool SaveTo(ByteSink& sink, const BmpSaveOptions& options);

  int bitDepth;
  int width;
  int height;
  Pixel* pixelStorage;  // all columns, one after the other, height pixels each
  Pixel* palette;
  int xResolution;
  int yResolution;
  Pixel singlePixel;  // the storage of every 1 x 1 image
};

}  // namespace bwshade

#endif  // BWSHADE_RASTER_IMAGE_H
