// One picture pipeline: a picture goes from a source through optional steps, always in this
// order: load, geometry, shade, tone, depth and dither, save; then to a sink. The export, bmp2bw
// and the whole-image form (a RasterImage as source or sink) are this pipeline.
//
// How it runs is the pipeline's own choice, by one policy:
//  - streamed, a few rows at a time, when the rows come in the order the sink takes them;
//  - placed at their offsets, when they come in the other order and the sink seeks and its form
//    is not run-length coded;
//  - held, only where a step needs the whole picture: error diffusion (which runs from the bottom
//    row up) of rows that come top row first, rows in the other order on a sink that cannot seek
//    or into run-length rows, and a quarter turn. A held picture grows as its rows arrive, so a
//    file far shorter than it declares costs what it holds; the turned picture of a quarter turn
//    (90 or 270 degrees, 4 bytes a pixel) is reserved whole and its memory touched as each row
//    arrives and is stored as its column.
// A half turn reverses each row and the order of the rows, so it streams or is placed as the
// turned order asks. The fit streams: each source row is filtered across as it arrives and kept
// only while a target row's window needs it, so a fit of any size holds one filter window of
// rows beyond what the output form itself holds.
// A stored 24-bit bottom-up file under the shade step alone is shaded in the reader's own block.
#ifndef BWSHADE_PICTURE_PIPELINE_H
#define BWSHADE_PICTURE_PIPELINE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bwshade/bmp_save_options.h"
#include "bwshade/dither.h"
#include "bwshade/load_report.h"
#include "bwshade/pixel.h"
#include "bwshade/raster_image.h"
#include "bwshade/resample.h"

namespace bwshade {

// Copies up to count bytes into buffer and returns how many arrived (fewer: the data ended);
// on a failed read sets error to the system's errno.
using PictureReadFunction = std::function<std::size_t(void* buffer, std::size_t count, int& error)>;
// True when all count bytes were taken; else sets error (the system's errno where there is one).
using PictureWriteFunction = std::function<bool(const void* bytes, std::size_t count, int& error)>;
// Moves the write position to offset bytes after where the sink began (the bytes between read
// as zeros); false, setting error, when it did not get there.
using PictureSeekFunction = std::function<bool(std::uint64_t offset, int& error)>;

// Where a picture comes from. The objects it names must outlive the conversion.
class PictureSource {
 public:
  static PictureSource Path(const char* path);
  static PictureSource Memory(const std::uint8_t* data, std::size_t size);
  // Reads from the stream's position; the stream stays the caller's.
  static PictureSource Stream(std::FILE* stream);
  static PictureSource Callback(PictureReadFunction read);
  // The image's pixels and resolution, as a save of it would give them.
  static PictureSource Image(const RasterImage& image);

 private:
  friend class PictureConversion;
  enum class Kind { kPath, kMemory, kStream, kCallback, kImage };
  Kind kind = Kind::kPath;
  const char* path = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = nullptr;
  PictureReadFunction read;
  const RasterImage* image = nullptr;
};

// Where a picture goes. The objects it names must outlive the conversion.
class PictureSink {
 public:
  // The library's atomic path sink: written beside the path (so its folder must be writable) and
  // renamed into place at success, through a symbolic link to its target, keeping the replaced
  // file's mode and, where permitted, its owner; a folder at the path is refused. On failure
  // whatever was at the path stays as it was.
  static PictureSink Path(const char* path);
  // Replaces the vector's bytes by the picture's.
  static PictureSink Memory(std::vector<std::uint8_t>& bytes);
  // Writes from the stream's position (and seeks where the stream can); the stream stays the
  // caller's and is left at the end of the picture.
  static PictureSink Stream(std::FILE* stream);
  // A caller's writes; with a seek function rows may be placed at their offsets.
  static PictureSink Callback(PictureWriteFunction write, PictureSeekFunction seek = {});
  // The picture as an image at the depth of the steps (the table written with it), its
  // resolution that of the source.
  static PictureSink Image(RasterImage& image);

 private:
  friend class PictureConversion;
  enum class Kind { kPath, kMemory, kStream, kCallback, kImage };
  Kind kind = Kind::kPath;
  const char* path = nullptr;
  std::vector<std::uint8_t>* bytes = nullptr;
  std::FILE* stream = nullptr;
  PictureWriteFunction write;
  PictureSeekFunction seek;
  RasterImage* image = nullptr;
};

// The table of an indexed depth.
enum class PictureTable { kStandard, kGreyRamp, kCaller };

// How the geometry step sizes the picture, after its rotation.
enum class PictureFit {
  kNone,        // the size stays
  kLongerSide,  // the longer side becomes width, the other as ImageOps.contain(box width^2)
  kPad,         // inside width x height as contain, centred on the background as ImageOps.pad
  kCrop,        // covering width x height, centred and cut as ImageOps.fit
};

// The geometry step: turned clockwise by quarterTurns x 90 degrees (modulo 4), then fitted
// through Resample's filter, the same bytes as Rotate, then Resample (the longer side) or
// FitToBox (pad, crop) on the whole image. A fitted size outside IsStorableSize fails the
// conversion before anything is written.
struct PictureGeometry {
  int quarterTurns = 0;
  PictureFit fit = PictureFit::kNone;
  int width = 0;   // the longer side, or the box's width (at least 1)
  int height = 0;  // the box's height (at least 1); unused for the longer side
  ResampleFilter filter = ResampleFilter::kLanczos3;
  Pixel background{255, 255, 255, 255};  // kPad's padding: opaque white
};

// The size the geometry makes of a width x height picture.
struct PictureSize {
  int width;
  int height;
};
PictureSize GeometrySize(const PictureGeometry& geometry, int width, int height);

// The steps, each optional; PictureSteps{} copies the picture into a plain 24-bit file.
struct PictureSteps {
  LoadOptions load;          // load: the dialect read and the size limit
  PictureGeometry geometry;  // rotation, then the fit: before the shade
  bool shade = false;        // the shade filter's rows (ShadeRow), as ApplyBWShade whitens them
  // Tone, then depth and dither, as Dither takes them: dither.gamma on each row at every depth;
  // dither.linear and dither.method at 1, 2, 4 and 8 bits (linear changes nothing at the others).
  // kNearest without gamma or light leaves the choice of entries to the save. A gamma outside
  // 0.1 to 10 writes nothing (writeError EINVAL).
  DitherOptions dither;
  int depth = 24;  // 1, 2, 4, 8, 16, 24 or 32; 2 bits written as 2-bit files
  // At 1, 2, 4 and 8 bits: the standard table (at 2 bits the greys 0, 85, 170, 255), the grey
  // ramp, or the caller's palette of paletteColours colours (2 to 2^depth; 0 for 2^depth).
  // Entries past the caller's colours repeat its last, so that readers of the whole table see
  // its colours, and are never chosen.
  PictureTable table = PictureTable::kStandard;
  const Pixel* palette = nullptr;
  int paletteColours = 0;
  BmpSaveOptions save;  // the file form written
  // At 32 bits: alpha 255 where the source holds no alpha, the source's alpha where it holds one
  // (a file read through an alpha mask, which 16-bit files are not; a 32-bit image); save.opaque
  // makes every pixel opaque.
  bool opaqueWithoutAlpha = false;
  // False: a picture whose data is cut short is not written on past the cut, and the conversion
  // fails (its report says kRowsCutShort); true: the load's white rows are written.
  bool writeCutShort = true;
};

struct ConversionReport {
  LoadReport load;       // how the load went: kLoaded, kRowsCutShort, or why it was refused
  int readError = 0;     // the system's errno of a failed read of the source, 0 when none failed
  bool written = false;  // the whole picture is at the sink
  int writeError = 0;    // when not written by a sink's fault: its errno (ENOMEM: no memory)

  bool Succeeded() const { return written; }
};

// A conversion in two steps: the source's headers are read on construction, so a caller may look
// at the picture before a sink is opened; WriteTo then runs the steps once.
class PictureConversion {
 public:
  PictureConversion(const PictureSource& source, const PictureSteps& steps);
  ~PictureConversion();
  PictureConversion(const PictureConversion&) = delete;
  PictureConversion& operator=(const PictureConversion&) = delete;

  // The headers' verdict: kLoaded when the picture can be converted.
  const LoadReport& Headers() const;
  // The system's errno of a failed read of the source so far, 0 when none failed.
  int ReadError() const;
  // The declared picture's sides once its headers were read (also when it is too large), else 0.
  int Width() const;
  int Height() const;
  // Runs the steps into sink; a second call writes nothing and fails.
  ConversionReport WriteTo(const PictureSink& sink);

 private:
  class State;
  std::unique_ptr<State> state;
};

// The whole conversion in one call.
ConversionReport ConvertPicture(const PictureSource& source, const PictureSteps& steps,
                                const PictureSink& sink);

}  // namespace bwshade

#endif  // BWSHADE_PICTURE_PIPELINE_H
