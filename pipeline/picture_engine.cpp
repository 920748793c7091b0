#include "pipeline/picture_engine.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "bmp/bit_depths.h"
#include "bmp/bmp_writer.h"
#include "bmp/row_layout.h"
#include "bmp/size_arithmetic.h"
#include "bmp/standard_palettes.h"
#include "bwshade/fit.h"
#include "bwshade/image_limits.h"
#include "bwshade/shade.h"
#include "export/shade_filter.h"
#include "image/column_rows.h"
#include "image/storage_access.h"
#include "utilities/dither_rows.h"
#include "utilities/resample_rows.h"
#include "utilities/tone_curves.h"

namespace bwshade {
namespace {

int QuarterTurns(const PictureGeometry& geometry) { return (geometry.quarterTurns % 4 + 4) % 4; }

// The fit's size of a width x height picture.
PictureSize FittedSize(const PictureGeometry& geometry, int width, int height) {
  switch (geometry.fit) {
    case PictureFit::kLongerSide: {
      const PaddedFit inside = PaddedPlacement(width, height, geometry.width, geometry.width);
      return PictureSize{inside.width, inside.height};
    }
    case PictureFit::kPad:
    case PictureFit::kCrop:
      return PictureSize{geometry.width, geometry.height};
    default:
      return PictureSize{width, height};
  }
}

}  // namespace

PictureSize GeometrySize(const PictureGeometry& geometry, int width, int height) {
  const bool across = QuarterTurns(geometry) % 2 == 1;
  return FittedSize(geometry, across ? height : width, across ? width : height);
}

bool IsShadeOnly(const PictureSteps& steps) {
  const BmpSaveOptions& save = steps.save;
  return steps.shade && steps.depth == 24 && steps.geometry.fit == PictureFit::kNone &&
         QuarterTurns(steps.geometry) == 0 && steps.dither.gamma == 1.0 && !save.v5Header &&
         !save.runLength && !save.topDown && !save.rgb555;
}

namespace {

// Rows moved from a whole image to the writer at a time.
constexpr int kImageRowsPerRead = 16;
// Rows formed and written at a time stay within about this many bytes of pixels, so that they
// are still in the cache when the writer encodes them.
constexpr std::size_t kFormedPassBytes = std::size_t{1} << 17;
// A held picture grows by chunks of about this many bytes of rows.
constexpr std::size_t kHeldChunkBytes = std::size_t{1} << 20;

// Rows of width elements each (pixels, or the indices chosen for them).
template <typename Element>
std::unique_ptr<Element[]> NewRows(int width, int count) {
  std::size_t elements = 0;
  if (!MultiplySizes(static_cast<std::size_t>(width), static_cast<std::size_t>(count), elements)) {
    return nullptr;
  }
  return std::unique_ptr<Element[]>(new (std::nothrow) Element[elements]);
}

template <typename Element>
Element* RowOf(Element* rows, int width, int row) {
  return RowAt(rows, static_cast<std::size_t>(width), row);
}

// The picture's rows in the order its file holds them, from a reader or from a whole image.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool TopDown() const = 0;
  virtual int RowsPerRead() const = 0;
  // The next rows, at most maxRows; 0 after the last, and once the rows cannot be had.
  virtual int Read(Pixel* rows, int maxRows) = 0;
  // True when the rows stopped before the last: memory ran out, or a cut that is not written on.
  virtual bool Stopped() const = 0;
  // True once the data has ended: every row still to come is the same filler row.
  virtual bool PastData() const { return false; }

  // The image row (0 at the top) of the fileRow-th row read.
  int RowY(int fileRow) const { return TopDown() ? fileRow : Height() - 1 - fileRow; }
};

class ReaderRows final : public RowSource {
 public:
  ReaderRows(BmpReader& reader, bool writeCutShort)
      : reader(reader), writeCutShort(writeCutShort) {}
  int Width() const override { return reader.Layout().width; }
  int Height() const override { return reader.Layout().height; }
  bool TopDown() const override { return reader.Layout().topDown; }
  int RowsPerRead() const override { return reader.RowsPerRead(); }
  int Read(Pixel* rows, int maxRows) override {
    if (Stopped()) return 0;
    const int count = reader.ReadPixelRows(rows, maxRows);
    return Stopped() ? 0 : count;
  }
  bool Stopped() const override {
    const LoadOutcome outcome = reader.Report().outcome;
    return outcome == LoadOutcome::kOutOfMemory ||
           (!writeCutShort && outcome == LoadOutcome::kRowsCutShort);
  }
  bool PastData() const override { return reader.Report().outcome == LoadOutcome::kRowsCutShort; }

 private:
  BmpReader& reader;
  bool writeCutShort;
};

// A whole image's rows, bottom row first, as a save gives them to the writer.
class ImageRows final : public RowSource {
 public:
  explicit ImageRows(const RasterImage& image) : image(image) {}
  int Width() const override { return image.Width(); }
  int Height() const override { return image.Height(); }
  bool TopDown() const override { return false; }
  int RowsPerRead() const override { return kImageRowsPerRead; }
  int Read(Pixel* rows, int maxRows) override {
    const int count = std::min(maxRows, Height() - given);
    GatherRows(image, rows, count, RowY(given), -1);
    given += count;
    return count;
  }
  bool Stopped() const override { return false; }

 private:
  const RasterImage& image;
  int given = 0;
};

// A whole picture held in the source's file order, in chunks of rows each allocated when its
// first row arrives: a file that declares far more rows than it holds costs what it holds. The
// filler rows after the end of the data may be held as one row, given anew for each of them.
class HeldRows {
 public:
  HeldRows(int width, int height)
      : width(width),
        height(height),
        rowsPerChunk(static_cast<int>(std::clamp<std::size_t>(
            kHeldChunkBytes / (sizeof(Pixel) * static_cast<std::size_t>(width)), 1,
            static_cast<std::size_t>(height)))),
        chunkCount((height + rowsPerChunk - 1) / rowsPerChunk),
        chunks(new (std::nothrow) std::unique_ptr<Pixel[]>[static_cast<std::size_t>(chunkCount)]),
        arrived(height) {}

  // Reads every row of source; false when memory ran out or the source stopped. With oneFiller,
  // the rows after the end of the data are held as one, so that each Row of them is a fresh
  // copy of it, to be used before the next Row is asked for.
  bool ReadAll(RowSource& source, bool oneFiller) {
    if (chunks == nullptr) return false;
    for (int given = 0; given < height;) {
      if (oneFiller && source.PastData()) return HoldFiller(source, given);
      const int inChunk = rowsPerChunk - given % rowsPerChunk;
      Pixel* rows = Row(given);
      if (rows == nullptr) return false;
      const int count = source.Read(rows, std::min(inChunk, source.RowsPerRead()));
      if (count == 0) break;
      given += count;
    }
    return !source.Stopped();
  }
  // File row fileRow, its chunk allocated when it has none yet.
  Pixel* Row(int fileRow) {
    if (fileRow >= arrived) {
      std::copy(filler.get(), filler.get() + width, scratch.get());
      return scratch.get();
    }
    std::unique_ptr<Pixel[]>& chunk = chunks[static_cast<std::size_t>(fileRow / rowsPerChunk)];
    if (chunk == nullptr) chunk = NewRows<Pixel>(width, ChunkRows(fileRow / rowsPerChunk));
    return chunk == nullptr ? nullptr : RowOf(chunk.get(), width, fileRow % rowsPerChunk);
  }
  // Moves the rows into image (of the same size), each chunk freed once it is there.
  void MoveInto(RasterImage& image, bool topDown) {
    for (int chunk = 0; chunk < chunkCount; ++chunk) {
      const int first = chunk * rowsPerChunk;
      const int firstY = topDown ? first : height - 1 - first;
      StoreRows(image, Row(first), ChunkRows(chunk), firstY, topDown ? 1 : -1);
      chunks[static_cast<std::size_t>(chunk)].reset();
    }
  }

 private:
  int ChunkRows(int chunk) const { return std::min(rowsPerChunk, height - chunk * rowsPerChunk); }

  bool HoldFiller(RowSource& source, int given) {
    filler = NewRows<Pixel>(width, 1);
    scratch = NewRows<Pixel>(width, 1);
    if (filler == nullptr || scratch == nullptr || source.Read(filler.get(), 1) != 1) return false;
    arrived = given;
    return !source.Stopped();
  }

  int width;
  int height;
  int rowsPerChunk;
  int chunkCount;
  std::unique_ptr<std::unique_ptr<Pixel[]>[]> chunks;
  int arrived;  // rows held as they came; the others are the filler
  std::unique_ptr<Pixel[]> filler;
  std::unique_ptr<Pixel[]> scratch;
};

// The table written at the steps' depth (2^depth entries): the image module's standard table or
// grey ramp, or the caller's colours with the last repeated. Returns how many entries may be
// chosen; 0 for a caller's palette that is missing or of a count the depth does not hold.
int FillTable(const PictureSteps& steps, Pixel* table) {
  const int entries = 1 << steps.depth;
  if (steps.table == PictureTable::kCaller) {
    const int colours = steps.paletteColours == 0 ? entries : steps.paletteColours;
    if (steps.palette == nullptr || colours < 2 || colours > entries) return 0;
    for (int index = 0; index < entries; ++index) {
      table[index] = steps.palette[std::min(index, colours - 1)];
    }
    return colours;
  }
  // The 2-bit table is four greys, its standard table and its grey ramp alike.
  if (steps.depth == 2) return FillStandardTable(2, table) ? entries : 0;
  RasterImage holder;
  holder.ChangeBitDepth(steps.depth);
  if (steps.table == PictureTable::kGreyRamp) holder.FillGreyPalette();
  for (int index = 0; index < entries; ++index) table[index] = holder.PaletteEntry(index);
  return entries;
}

bool ChoosesEntries(const DitherOptions& options) {
  return options.method != DitherMethod::kNearest || options.gamma != 1.0 || options.linear;
}

// What happens to each row between the source and the writer, in the pipeline's order: the
// shade, the tone, then the dithering. Into a table the ditherer takes the tone with the choice
// of entries; kNearest without tone is left to the writer, whose choice of entries it is.
class RowForming {
 public:
  RowForming(const PictureSteps& steps, int width, int height, const Pixel* table, int entries)
      : shade(steps.shade), width(width), height(height) {
    if (IsWrittenThroughTable(steps.depth)) {
      dithers = ChoosesEntries(steps.dither);
      if (dithers) {
        ditherer.reset(new (std::nothrow) DitherRows(steps.dither, width, height, table, entries));
      }
    } else if (steps.dither.gamma != 1.0) {
      toned = true;
      FillGammaTable(steps.dither.gamma, gammaOf);
    }
  }

  bool IsReady() const { return !dithers || (ditherer != nullptr && ditherer->IsReady()); }
  bool Dithers() const { return dithers; }

  // Image row y; under error diffusion the rows come from the bottom row up. When dithering,
  // the indices of the entries chosen go to indices (width of them).
  void Form(Pixel* row, int y, std::uint8_t* indices) {
    if (shade) ShadeRow(row, y, width, height);
    if (toned) Tone(row);
    if (dithers) ditherer->DitherRow(row, y, indices);
  }

 private:
  void Tone(Pixel* row) const {
    for (Pixel* pixel = row; pixel != row + width; ++pixel) {
      pixel->blue = gammaOf[pixel->blue];
      pixel->green = gammaOf[pixel->green];
      pixel->red = gammaOf[pixel->red];
    }
  }

  bool shade;
  int width;
  int height;
  bool dithers = false;
  std::unique_ptr<DitherRows> ditherer;
  bool toned = false;
  std::uint8_t gammaOf[256] = {};
};

// The output's file row of image row y.
int OutputRow(const PictureSteps& steps, int height, int y) {
  return steps.save.topDown ? y : height - 1 - y;
}

// The block's rows in the opposite order, for a block to be placed in the other order.
void ReverseRows(Pixel* rows, int width, int count) {
  for (int top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(RowOf(rows, width, top), RowOf(rows, width, top) + width,
                     RowOf(rows, width, bottom));
  }
}

// Rows formed as they come and written after each other (the dithered ones as the indices
// chosen, which the writer need not look for again), or, in the output's other order, each
// block turned over and placed at its own offset.
bool WriteStreamed(RowSource& source, const PictureSteps& steps, RowForming& forming,
                   BmpWriter& writer, bool placed) {
  const int width = source.Width();
  const bool byIndex = forming.Dithers() && !placed;
  const int rowsPerPass = static_cast<int>(
      std::clamp<std::size_t>(kFormedPassBytes / (sizeof(Pixel) * static_cast<std::size_t>(width)),
                              1, static_cast<std::size_t>(source.RowsPerRead())));
  const std::unique_ptr<Pixel[]> rows = NewRows<Pixel>(width, rowsPerPass);
  const std::unique_ptr<std::uint8_t[]> indices =
      NewRows<std::uint8_t>(width, byIndex ? rowsPerPass : 1);
  if (rows == nullptr || indices == nullptr) return false;
  for (int given = 0;;) {
    const int count = source.Read(rows.get(), rowsPerPass);
    if (count == 0) return !source.Stopped() && writer.Finish();
    for (int i = 0; i < count; ++i) {
      forming.Form(RowOf(rows.get(), width, i), source.RowY(given + i),
                   RowOf(indices.get(), width, byIndex ? i : 0));
    }
    bool written = false;
    if (placed) {
      ReverseRows(rows.get(), width, count);
      const int first = OutputRow(steps, source.Height(), source.RowY(given + count - 1));
      written = writer.WriteRowsAt(first, rows.get(), count);
    } else {
      written = byIndex ? writer.WriteIndexRows(indices.get(), count)
                        : writer.WriteRows(rows.get(), count);
    }
    if (!written) return false;
    given += count;
  }
}

// The whole picture read first, formed from the bottom row up and written in the output's order:
// a bottom-up output takes each row as it is formed, so the filler after the end of the data is
// held as one row; a top-down one needs every formed row held.
bool WriteHeld(RowSource& source, const PictureSteps& steps, RowForming& forming,
               BmpWriter& writer) {
  const int width = source.Width();
  const int height = source.Height();
  HeldRows picture(width, height);
  const bool formedInOrder = !steps.save.topDown;
  const std::unique_ptr<std::uint8_t[]> indices = NewRows<std::uint8_t>(width, 1);
  if (indices == nullptr || !picture.ReadAll(source, formedInOrder)) return false;
  // The picture holds its rows in the source's file order, where image row y is file row RowY(y).
  const auto rowOfY = [&](int y) { return picture.Row(source.RowY(y)); };
  for (int y = height - 1; y >= 0; --y) {
    Pixel* row = rowOfY(y);
    forming.Form(row, y, indices.get());
    if (formedInOrder && !writer.WriteRows(row, 1)) return false;
  }
  for (int fileRow = 0; !formedInOrder && fileRow < height; ++fileRow) {
    const int y = OutputRow(steps, height, fileRow);
    if (!writer.WriteRows(rowOfY(y), 1)) return false;
  }
  return writer.Finish();
}

// What the output takes from its source besides the rows: the resolution, and whether the source
// holds alpha (a file through an alpha mask, a 32-bit image).
struct SourceForm {
  std::int32_t xResolution;
  std::int32_t yResolution;
  bool holdsAlpha;
};

SourceForm FormOf(const BmpLayout& layout) {
  return {layout.xResolution, layout.yResolution, layout.masks.alpha != 0};
}

SourceForm FormOf(const RasterImage& image) {
  return {image.HorizontalResolution(), image.VerticalResolution(), image.BitDepth() == 32};
}

bool WriteFormedRows(RowSource& source, const PictureSteps& steps, const SourceForm& form,
                     ByteSink& sink) {
  Pixel table[256];
  const bool indexed = IsWrittenThroughTable(steps.depth);
  const int entries = indexed ? FillTable(steps, table) : 0;
  if (indexed && entries == 0) return false;
  BmpPictureFormat format;
  format.width = source.Width();
  format.height = source.Height();
  format.bitDepth = steps.depth;
  format.xResolution = form.xResolution;
  format.yResolution = form.yResolution;
  format.palette = indexed ? table : nullptr;
  format.options = steps.save;
  format.options.opaque = steps.save.opaque || (steps.opaqueWithoutAlpha && !form.holdsAlpha);
  BmpWriter writer(sink, format);
  RowForming forming(steps, format.width, format.height, table, entries);
  if (!forming.IsReady() || !writer.WriteHeaders()) return false;
  const bool reversed = source.TopDown() != steps.save.topDown;
  const bool diffusedDownwards =
      forming.Dithers() && Diffuses(steps.dither.method) && source.TopDown();
  if (diffusedDownwards || (reversed && (steps.save.runLength || !sink.CanSeek()))) {
    return WriteHeld(source, steps, forming, writer);
  }
  return WriteStreamed(source, steps, forming, writer, reversed);
}

// The rows of a picture turned half round: the last row first, each row reversed.
class HalfTurnedRows final : public RowSource {
 public:
  explicit HalfTurnedRows(RowSource& source) : source(source) {}
  int Width() const override { return source.Width(); }
  int Height() const override { return source.Height(); }
  bool TopDown() const override { return !source.TopDown(); }
  int RowsPerRead() const override { return source.RowsPerRead(); }
  int Read(Pixel* rows, int maxRows) override {
    const int count = source.Read(rows, maxRows);
    for (int i = 0; i < count; ++i) {
      Pixel* row = RowOf(rows, Width(), i);
      std::reverse(row, row + Width());
    }
    return count;
  }
  bool Stopped() const override { return source.Stopped(); }
  bool PastData() const override { return source.PastData(); }

 private:
  RowSource& source;
};

// The picture held turned: the image keeps its pixels column by column, so each source row is
// one column of the turned picture, stored there as it arrives (Rotate's bytes). Its pages are
// touched as the rows arrive; the filler rows after the end of the data are held as one, and
// each turned row takes its pixel of it across the columns they make.
class QuarterTurnedRows final : public RowSource {
 public:
  // False when the source stopped or memory ran out.
  bool Turn(RowSource& source, int quarterTurns) {
    clockwise = quarterTurns == 1;
    const int width = source.Width();
    const int height = source.Height();
    const std::unique_ptr<Pixel[]> rows = NewRows<Pixel>(width, source.RowsPerRead());
    if (rows == nullptr || !ImageStorageAccess::ReallocateUnpainted(image, height, width)) {
      return false;
    }
    for (int given = 0;;) {
      if (source.PastData() && given < height) return HoldFiller(source, given);
      const int count = source.Read(rows.get(), source.RowsPerRead());
      if (count == 0) return !source.Stopped();
      for (int i = 0; i < count; ++i) {
        const int y = source.RowY(given + i);
        const Pixel* row = RowOf(rows.get(), width, i);
        Pixel* column = image.ColumnPixels(ColumnOf(y, height));
        if (clockwise) {
          std::copy(row, row + width, column);
        } else {
          std::reverse_copy(row, row + width, column);
        }
      }
      given += count;
    }
  }
  int Width() const override { return image.Width(); }
  int Height() const override { return image.Height(); }
  bool TopDown() const override { return rows.TopDown(); }
  int RowsPerRead() const override { return rows.RowsPerRead(); }
  int Read(Pixel* into, int maxRows) override {
    const int count = rows.Read(into, maxRows);
    for (int i = 0; filler != nullptr && i < count; ++i) {
      // Turned row j is the source rows' pixel j, counted from their other end turning back.
      const int j = RowY(given + i);
      const Pixel& pixel = filler[static_cast<std::size_t>(clockwise ? j : Height() - 1 - j)];
      Pixel* row = RowOf(into, Width(), i);
      std::fill(row + fillerColumns[0], row + fillerColumns[1], pixel);
    }
    given += count;
    return count;
  }
  bool Stopped() const override { return false; }

 private:
  // The turned picture's column of source image row y.
  int ColumnOf(int y, int sourceHeight) const { return clockwise ? sourceHeight - 1 - y : y; }

  // The source rows from the given-th on are the filler: one row of them is read, and the
  // columns they make are known, a run since the rows are.
  bool HoldFiller(RowSource& source, int given) {
    filler = NewRows<Pixel>(source.Width(), 1);
    if (filler == nullptr || source.Read(filler.get(), 1) != 1) return false;
    const int first = ColumnOf(source.RowY(given), source.Height());
    const int last = ColumnOf(source.RowY(source.Height() - 1), source.Height());
    fillerColumns[0] = std::min(first, last);
    fillerColumns[1] = std::max(first, last) + 1;
    return !source.Stopped();
  }

  RasterImage image;
  ImageRows rows{image};
  bool clockwise = true;
  std::unique_ptr<Pixel[]> filler;
  int fillerColumns[2] = {0, 0};  // first, and past the last
  int given = 0;                  // turned rows given
};

// The fitted picture's rows, each resampled as soon as the source rows of its window arrived;
// padded rows are the background around the resampled part.
class FittedRows final : public RowSource {
 public:
  FittedRows(RowSource& source, const PictureGeometry& geometry)
      : source(source),
        box(FittedSize(geometry, source.Width(), source.Height())),
        part(PartOf(geometry)),
        background(geometry.background),
        resampler(ShapeOf(geometry),
                  source.TopDown() ? RowOrder::kTopFirst : RowOrder::kBottomFirst),
        sourceRows(NewRows<Pixel>(source.Width(), source.RowsPerRead())) {}

  bool IsReady() const { return resampler.IsReady() && sourceRows != nullptr; }
  int Width() const override { return box.width; }
  int Height() const override { return box.height; }
  bool TopDown() const override { return source.TopDown(); }
  int RowsPerRead() const override { return kImageRowsPerRead; }
  int Read(Pixel* rows, int maxRows) override {
    int count = 0;
    for (; count < maxRows && given < box.height; ++count, ++given) {
      Pixel* row = RowOf(rows, box.width, count);
      const int y = TopDown() ? given : box.height - 1 - given;
      const bool resampled = y >= part.top && y < part.top + part.height;
      std::fill(row, row + box.width, background);
      while (resampled && !resampler.HasTargetRow()) {
        if (!AddSourceRow()) return 0;
      }
      if (resampled) resampler.TakeTargetRow(row + part.left);
    }
    // The rows below the last window still read, so that the load's report sees them all.
    while (given == box.height && AddSourceRow()) {
    }
    return source.Stopped() ? 0 : count;
  }
  bool Stopped() const override { return source.Stopped(); }

 private:
  // Where the resampled part lies in the box: all of it but where padding surrounds it.
  PaddedFit PartOf(const PictureGeometry& geometry) const {
    if (geometry.fit != PictureFit::kPad) return PaddedFit{box.width, box.height, 0, 0};
    return PaddedPlacement(source.Width(), source.Height(), box.width, box.height);
  }
  ResampleShape ShapeOf(const PictureGeometry& geometry) const {
    ResampleShape shape = WholePictureShape(source.Width(), source.Height(), part.width,
                                            part.height, geometry.filter);
    if (geometry.fit == PictureFit::kCrop) {
      shape.box = CoveringCrop(source.Width(), source.Height(), box.width, box.height);
    }
    return shape;
  }
  // The next source row into the resampler; false once there are none.
  bool AddSourceRow() {
    if (next == arrived) {
      arrived = source.Read(sourceRows.get(), source.RowsPerRead());
      next = 0;
      if (arrived == 0) return false;
    }
    const Pixel* row = RowOf(sourceRows.get(), source.Width(), next++);
    if (!resampler.IsFinished()) resampler.AddSourceRow(resampler.WantsSourceRow() ? row : nullptr);
    return true;
  }

  RowSource& source;
  PictureSize box;
  PaddedFit part;
  Pixel background;
  ResampleRows resampler;
  std::unique_ptr<Pixel[]> sourceRows;
  int arrived = 0;  // source rows in sourceRows
  int next = 0;     // the next of them to add
  int given = 0;    // fitted rows given
};

bool WriteFitted(RowSource& source, const PictureSteps& steps, const SourceForm& form,
                 ByteSink& sink) {
  if (steps.geometry.fit == PictureFit::kNone) {
    return WriteFormedRows(source, steps, form, sink);
  }
  // The resampler takes sizes of at least one pixel only.
  const PictureSize size = FittedSize(steps.geometry, source.Width(), source.Height());
  if (!IsStorableSize(size.width, size.height)) return false;
  FittedRows fitted(source, steps.geometry);
  return fitted.IsReady() && WriteFormedRows(fitted, steps, form, sink);
}

// The geometry step, rotation then the fit, in front of the rows' forming; a quarter turn swaps
// the resolutions as Rotate does.
bool WriteTurnedAndFitted(RowSource& source, const PictureSteps& steps, const SourceForm& form,
                          ByteSink& sink) {
  const int turns = QuarterTurns(steps.geometry);
  if (turns == 2) {
    HalfTurnedRows turned(source);
    return WriteFitted(turned, steps, form, sink);
  }
  if (turns != 0) {
    QuarterTurnedRows turned;
    const SourceForm across{form.yResolution, form.xResolution, form.holdsAlpha};
    return turned.Turn(source, turns) && WriteFitted(turned, steps, across, sink);
  }
  return WriteFitted(source, steps, form, sink);
}

BmpPictureFormat ShadedFormat(const BmpLayout& layout) {
  BmpPictureFormat format;
  format.width = layout.width;
  format.height = layout.height;
  format.bitDepth = 24;
  format.xResolution = layout.xResolution;
  format.yResolution = layout.yResolution;
  return format;
}

// A 24-bit file's rows are already the output's: they are shaded where they lie and written on,
// their row fill zeroed as the output's is. Returns how many rows it gave.
int WriteStoredRows(BmpReader& reader, BmpWriter& writer, bool& written) {
  const BmpLayout& layout = reader.Layout();
  const std::size_t dataBytes = RowsLength(3, layout.width);
  int given = 0;
  written = true;
  for (;;) {
    int count = 0;
    std::uint8_t* rows = reader.ReadStoredRows(count);
    if (count == 0) return given;
    for (int i = 0; i < count; ++i) {
      std::uint8_t* row = RowAt(rows, layout.rowLength, i);
      if (reader.RowY(given + i) != layout.height - 1) ShadeBgrBytes(row, layout.width - 1);
      std::fill(row + dataBytes, row + layout.rowLength, std::uint8_t{0});
    }
    written = writer.WriteStoredRows(rows, count);
    if (!written) return given;
    given += count;
  }
}

// Writes rows rows of white pixels with zero fill, a piece at a time: once a 24-bit file's data
// has ended every row left is white, and a file that announces huge rows it does not hold must
// not make the pipeline hold them.
bool WriteWhiteRows(ByteSink& sink, std::size_t rowLength, std::size_t dataBytes, int rows) {
  std::size_t left = 0;
  if (!MultiplySizes(rowLength, static_cast<std::size_t>(rows), left)) return false;
  const std::size_t pieceBytes = std::min(left, kStreamingBufferBytes);
  const std::unique_ptr<std::uint8_t[]> piece(new (std::nothrow) std::uint8_t[pieceBytes]);
  if (piece == nullptr) return false;
  for (std::size_t position = 0; left > 0;) {
    const std::size_t count = std::min(left, pieceBytes);
    for (std::size_t i = 0; i < count;) {
      const bool data = position < dataBytes;
      const std::size_t run = std::min(count - i, (data ? dataBytes : rowLength) - position);
      std::fill(piece.get() + i, piece.get() + i + run, static_cast<std::uint8_t>(data ? 255 : 0));
      i += run;
      position = (position + run) % rowLength;
    }
    if (!sink.Write(piece.get(), count)) return false;
    left -= count;
  }
  return true;
}

// The shade alone on a stored 24-bit bottom-up file: shaded in the reader's own blocks, and what
// its data does not hold is white.
bool WriteStoredShaded(BmpReader& reader, const PictureSteps& steps, ByteSink& sink) {
  const BmpLayout& layout = reader.Layout();
  BmpWriter writer(sink, ShadedFormat(layout));
  if (!writer.WriteHeaders()) return false;
  bool written = true;
  const int given = WriteStoredRows(reader, writer, written);
  if (!written || ReaderRows(reader, steps.writeCutShort).Stopped()) return false;
  if (given == layout.height) return true;
  return WriteWhiteRows(sink, layout.rowLength, RowsLength(3, layout.width), layout.height - given);
}

bool StoredRowsAreOutput(const BmpLayout& layout) {
  return layout.rowFormat == RowFormat::kBytes24 && layout.rowCoding == RowCoding::kPlain &&
         !layout.topDown;
}

}  // namespace

bool WritePicture(BmpReader& reader, const PictureSteps& steps, ByteSink& sink) {
  if (IsShadeOnly(steps) && StoredRowsAreOutput(reader.Layout())) {
    return WriteStoredShaded(reader, steps, sink);
  }
  ReaderRows rows(reader, steps.writeCutShort);
  return WriteTurnedAndFitted(rows, steps, FormOf(reader.Layout()), sink);
}

bool WriteImagePicture(const RasterImage& image, const PictureSteps& steps, ByteSink& sink) {
  ImageRows rows(image);
  return WriteTurnedAndFitted(rows, steps, FormOf(image), sink);
}

bool WriteRefusedPicture(const BmpReader& reader, ByteSink& sink) {
  BmpPictureFormat format;
  if (reader.HeadersComplete()) {
    format.xResolution = reader.Layout().xResolution;
    format.yResolution = reader.Layout().yResolution;
  }
  BmpWriter writer(sink, format);
  const Pixel white{255, 255, 255, 0};
  return writer.WriteHeaders() && writer.WriteRows(&white, 1);
}

}  // namespace bwshade
