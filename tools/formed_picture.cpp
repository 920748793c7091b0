#include "tools/formed_picture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "bmp/bit_depths.h"
#include "bmp/bmp_writer.h"
#include "bmp/size_arithmetic.h"
#include "bwshade/raster_image.h"
#include "bwshade/rescale.h"
#include "export/shade_filter.h"
#include "export/shade_stream.h"
#include "image/column_rows.h"
#include "image/storage_access.h"
#include "utilities/dither_rows.h"

namespace bmp2bw {

bool IsExportForm(const OutputForm& form) {
  const bwshade::BmpSaveOptions& save = form.save;
  return !form.noShade && form.depth == 24 && form.fit == 0 && !save.v5Header && !save.runLength &&
         !save.topDown && !save.rgb555;
}

namespace {

using bwshade::Pixel;

// Rows moved from a whole image to the writer at a time.
constexpr int kImageRowsPerRead = 16;

// Rows of width elements each (pixels, or the indices chosen for them).
template <typename Element>
std::unique_ptr<Element[]> NewRows(int width, int count) {
  std::size_t elements = 0;
  if (!bwshade::MultiplySizes(static_cast<std::size_t>(width), static_cast<std::size_t>(count),
                              elements)) {
    return nullptr;
  }
  return std::unique_ptr<Element[]>(new (std::nothrow) Element[elements]);
}

template <typename Element>
Element* RowOf(Element* rows, int width, int row) {
  return bwshade::RowAt(rows, static_cast<std::size_t>(width), row);
}

// The picture's rows in the order its file holds them, from the input or from a whole image.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool TopDown() const = 0;
  virtual int RowsPerRead() const = 0;
  // The next rows, at most maxRows; 0 after the last.
  virtual int Read(Pixel* rows, int maxRows) = 0;

  // The image row (0 at the top) of the fileRow-th row read.
  int RowY(int fileRow) const { return TopDown() ? fileRow : Height() - 1 - fileRow; }
};

class ReaderRows final : public RowSource {
 public:
  explicit ReaderRows(bwshade::BmpReader& reader) : reader(reader) {}
  int Width() const override { return reader.Layout().width; }
  int Height() const override { return reader.Layout().height; }
  bool TopDown() const override { return reader.Layout().topDown; }
  int RowsPerRead() const override { return reader.RowsPerRead(); }
  int Read(Pixel* rows, int maxRows) override { return reader.ReadPixelRows(rows, maxRows); }

 private:
  bwshade::BmpReader& reader;
};

// A whole image's rows, bottom row first, as a save gives them to the writer.
class ImageRows final : public RowSource {
 public:
  explicit ImageRows(const bwshade::RasterImage& image) : image(image) {}
  int Width() const override { return image.Width(); }
  int Height() const override { return image.Height(); }
  bool TopDown() const override { return false; }
  int RowsPerRead() const override { return kImageRowsPerRead; }
  int Read(Pixel* rows, int maxRows) override {
    const int count = std::min(maxRows, Height() - given);
    bwshade::GatherRows(image, rows, count, RowY(given), -1);
    given += count;
    return count;
  }

 private:
  const bwshade::RasterImage& image;
  int given = 0;
};

bool Diffuses(bwshade::DitherMethod method) {
  return method == bwshade::DitherMethod::kFloydSteinberg ||
         method == bwshade::DitherMethod::kAtkinson;
}

// The table a save at the form's depth writes: the image module's standard table or grey ramp.
int FillTable(const OutputForm& form, Pixel* table) {
  bwshade::RasterImage holder;
  holder.ChangeBitDepth(form.depth);
  if (form.grey) holder.FillGreyPalette();
  const int entries = holder.PaletteSize();
  for (int index = 0; index < entries; ++index) table[index] = holder.PaletteEntry(index);
  return entries;
}

// What happens to each row between the input and the writer: the shade, then the dithering.
// kNearest is left to the writer, whose choice of entries it is.
class RowForming {
 public:
  RowForming(const OutputForm& form, int width, int height, const Pixel* table, int entries)
      : shade(!form.noShade), width(width), height(height) {
    if (bwshade::IsIndexedDepth(form.depth) && form.method != bwshade::DitherMethod::kNearest) {
      ditherer.reset(new (std::nothrow)
                         bwshade::DitherRows(form.method, width, height, table, entries));
      dithers = true;
    }
  }

  bool IsReady() const { return !dithers || (ditherer != nullptr && ditherer->IsReady()); }
  bool Dithers() const { return dithers; }

  // Image row y; under error diffusion the rows come from the bottom row up. When dithering,
  // the indices of the entries chosen go to indices (width of them).
  void Form(Pixel* row, int y, std::uint8_t* indices) {
    if (shade) bwshade::ShadeRow(row, y, width, height);
    if (dithers) ditherer->DitherRow(row, y, indices);
  }

 private:
  bool shade;
  int width;
  int height;
  bool dithers = false;
  std::unique_ptr<bwshade::DitherRows> ditherer;
};

// The output's file row of image row y.
int OutputRow(const OutputForm& form, int height, int y) {
  return form.save.topDown ? y : height - 1 - y;
}

// Rows formed as they come and written after each other (the dithered ones as the indices
// chosen, which the writer need not look for again), or, in the output's other order, each
// placed at its own offset.
bool WriteStreamed(RowSource& source, const OutputForm& form, RowForming& forming,
                   bwshade::BmpWriter& writer, bool placed) {
  const int width = source.Width();
  const bool byIndex = forming.Dithers() && !placed;
  const std::unique_ptr<Pixel[]> rows = NewRows<Pixel>(width, source.RowsPerRead());
  const std::unique_ptr<std::uint8_t[]> indices =
      NewRows<std::uint8_t>(width, byIndex ? source.RowsPerRead() : 1);
  if (rows == nullptr || indices == nullptr) return false;
  for (int given = 0;;) {
    const int count = source.Read(rows.get(), source.RowsPerRead());
    if (count == 0) return writer.Finish();
    for (int i = 0; i < count; ++i) {
      Pixel* row = RowOf(rows.get(), width, i);
      const int y = source.RowY(given + i);
      forming.Form(row, y, RowOf(indices.get(), width, byIndex ? i : 0));
      if (placed && !writer.WriteRowsAt(OutputRow(form, source.Height(), y), row, 1)) return false;
    }
    const bool written = placed || (byIndex ? writer.WriteIndexRows(indices.get(), count)
                                            : writer.WriteRows(rows.get(), count));
    if (!written) return false;
    given += count;
  }
}

// The whole picture read first, formed from the bottom row up and written in the output's order.
bool WriteHeld(RowSource& source, const OutputForm& form, RowForming& forming,
               bwshade::BmpWriter& writer) {
  const int width = source.Width();
  const int height = source.Height();
  const std::unique_ptr<Pixel[]> picture = NewRows<Pixel>(width, height);
  const std::unique_ptr<std::uint8_t[]> indices = NewRows<std::uint8_t>(width, 1);
  if (picture == nullptr || indices == nullptr) return false;
  for (int given = 0;;) {
    const int count = source.Read(RowOf(picture.get(), width, given), source.RowsPerRead());
    if (count == 0) break;
    given += count;
  }
  // The picture holds its rows in the input's file order, where image row y is file row RowY(y).
  const auto rowOfY = [&](int y) { return RowOf(picture.get(), width, source.RowY(y)); };
  for (int y = height - 1; y >= 0; --y) forming.Form(rowOfY(y), y, indices.get());
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    const int y = OutputRow(form, height, fileRow);
    if (!writer.WriteRows(rowOfY(y), 1)) return false;
  }
  return writer.Finish();
}

bool WriteFormedRows(RowSource& source, const OutputForm& form, std::int32_t xResolution,
                     std::int32_t yResolution, bwshade::ByteSink& sink) {
  Pixel table[256];
  const bool indexed = bwshade::IsIndexedDepth(form.depth);
  const int entries = indexed ? FillTable(form, table) : 0;
  bwshade::BmpPictureFormat format;
  format.width = source.Width();
  format.height = source.Height();
  format.bitDepth = form.depth;
  format.xResolution = xResolution;
  format.yResolution = yResolution;
  format.palette = indexed ? table : nullptr;
  format.options = form.save;
  bwshade::BmpWriter writer(sink, format);
  RowForming forming(form, format.width, format.height, table, entries);
  if (!forming.IsReady() || !writer.WriteHeaders()) return false;
  const bool reversed = source.TopDown() != form.save.topDown;
  const bool diffusedDownwards = indexed && Diffuses(form.method) && source.TopDown();
  if (diffusedDownwards || (reversed && (form.save.runLength || !sink.CanSeek()))) {
    return WriteHeld(source, form, forming, writer);
  }
  return WriteStreamed(source, form, forming, writer, reversed);
}

// The input read whole into an image, as a load reads it.
bool ReadImage(bwshade::BmpReader& reader, bwshade::RasterImage& image) {
  const bwshade::BmpLayout& layout = reader.Layout();
  const std::unique_ptr<Pixel[]> rows = NewRows<Pixel>(layout.width, reader.RowsPerRead());
  if (rows == nullptr ||
      !bwshade::ImageStorageAccess::ReallocateUnpainted(image, layout.width, layout.height)) {
    return false;
  }
  for (int given = 0;;) {
    const int count = reader.ReadPixelRows(rows.get(), reader.RowsPerRead());
    if (count == 0) return true;
    bwshade::StoreRows(image, rows.get(), count, reader.RowY(given), layout.topDown ? 1 : -1);
    given += count;
  }
}

// The rescale's unset resolution becomes 3780, which the writer writes for an unset one too.
bool WriteFitted(bwshade::BmpReader& reader, const OutputForm& form, bwshade::ByteSink& sink) {
  bwshade::RasterImage image;
  if (!ReadImage(reader, image) || !bwshade::Rescale(image, 'F', form.fit)) return false;
  ImageRows rows(image);
  return WriteFormedRows(rows, form, reader.Layout().xResolution, reader.Layout().yResolution,
                         sink);
}

}  // namespace

bool WriteFormedPicture(bwshade::BmpReader& reader, const OutputForm& form,
                        bwshade::ByteSink& sink) {
  if (IsExportForm(form)) return bwshade::WriteShadedPictureSeeking(reader, sink);
  if (form.fit != 0) return WriteFitted(reader, form, sink);
  ReaderRows rows(reader);
  return WriteFormedRows(rows, form, reader.Layout().xResolution, reader.Layout().yResolution,
                         sink);
}

}  // namespace bmp2bw
