// The library's one export: the picture pipeline with the shade step and the 24-bit form, on the
// caller's thread. The picture streams from the input through the filter into the output a few
// rows at a time (stored 24-bit rows shaded in the reader's own block), so memory stays at a few
// rows whatever the picture's size; the output is opened in place, created or truncated.
#include <cstdio>

#include "bmp/bmp_reader.h"
#include "bmp/file_stream.h"
#include "bwshade/bwshade.h"
#include "bwshade/picture_pipeline.h"
#include "bwshade/raster_image.h"
#include "export/path_conversion.h"
#include "export/same_file.h"
#include "pipeline/picture_engine.h"

namespace {

constexpr int kDone = 999;
// Reads and writes of about 1 MiB of whole rows: the page cache copies those at its full speed.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// The rows go to and from the system in the export's own blocks, each in one call: through the
// stream's buffer a block would be split in two calls and its tail copied once more. The
// headers' small reads and writes cost a few calls more.
void Unbuffer(std::FILE* stream) {
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
}

// The export's steps: the shade into a 24-bit file of the picture's size, read strictly.
bwshade::PictureSteps ShadeSteps() {
  bwshade::PictureSteps steps;
  steps.shade = true;
  return steps;
}

// An output that is the input itself may only be opened once the whole picture has been read:
// the whole-image form, whose failed load leaves the one-pixel picture to be written.
void ConvertInPlace(const char* input, const char* output) {
  bwshade::RasterImage image;
  image.LoadFromFile(input);
  bwshade::FileStream outputFile(output, "wb");
  if (!outputFile.IsOpen()) return;
  bwshade::ConvertPicture(bwshade::PictureSource::Image(image), ShadeSteps(),
                          bwshade::PictureSink::Stream(outputFile.Get()));
}

// Writes the one-pixel picture of a refused input over whatever the output holds.
void WriteRefused(const bwshade::BmpReader& reader, const char* output) {
  bwshade::FileStream outputFile(output, "wb");
  if (!outputFile.IsOpen()) return;
  bwshade::FileSink sink(outputFile.Get());
  bwshade::WriteRefusedPicture(reader, sink);
}

// Failures are not examined: what could not be read, or not without more memory than there is,
// is written as its one-pixel picture; a failed write leaves what it wrote.
void ConvertStreaming(const char* input, const char* output) {
  bwshade::FileStream inputFile(input, "rb");
  std::FILE* inputStream = inputFile.IsOpen() ? inputFile.Get() : nullptr;
  Unbuffer(inputStream);
  bwshade::FileSource source(inputStream);
  bwshade::BmpReader reader(source, bwshade::BmpDialect::kStrict, kBufferBytes);
  const bool accepted =
      inputStream != nullptr && reader.ReadHeaders().outcome == bwshade::LoadOutcome::kLoaded;
  {
    bwshade::FileStream outputFile(output, "wb");
    if (!outputFile.IsOpen()) return;
    Unbuffer(outputFile.Get());
    bwshade::FileSink sink(outputFile.Get());
    if (accepted && bwshade::WritePicture(reader, ShadeSteps(), sink)) return;
    if (sink.Error() != 0) return;
  }
  WriteRefused(reader, output);
}

void ConvertToShade(const wchar_t* inputPath, const wchar_t* outputPath) {
  const auto input = bwshade::ToNarrowPath(inputPath);
  const auto output = bwshade::ToNarrowPath(outputPath);
  if (bwshade::NameSameFile(input.get(), output.get())) {
    ConvertInPlace(input.get(), output.get());
  } else {
    ConvertStreaming(input.get(), output.get());
  }
}

}  // namespace

extern "C" int BMP2BWShade(const wchar_t* inputPath, const wchar_t* outputPath) {
  // Nothing may unwind into a C host, whatever the platform's allocator does.
  try {
    ConvertToShade(inputPath, outputPath);
  } catch (...) {
  }
  return kDone;
}
