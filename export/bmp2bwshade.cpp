// The library's one export. The picture streams from the input through the filter into the
// output a few rows at a time, so memory stays at a few rows whatever the picture's size.
#include <cstdio>

#include "bmp/bmp_reader.h"
#include "bmp/file_stream.h"
#include "bwshade/bwshade.h"
#include "bwshade/raster_image.h"
#include "export/path_conversion.h"
#include "export/same_file.h"
#include "export/shade_filter.h"
#include "export/shade_stream.h"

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

// An output that is the input itself may only be opened once the whole picture has been read.
void ConvertInPlace(const char* input, const char* output) {
  bwshade::RasterImage image;
  image.LoadFromFile(input);
  bwshade::ApplyBWShade(image);
  image.ChangeBitDepth(24);
  image.SaveToFile(output);
}

// Failures are not examined: what could not be read is written as its one-pixel picture.
void ConvertStreaming(const char* input, const char* output) {
  bwshade::FileStream inputFile(input, "rb");
  std::FILE* inputStream = inputFile.IsOpen() ? inputFile.Get() : nullptr;
  Unbuffer(inputStream);
  bwshade::FileSource source(inputStream);
  bwshade::BmpReader reader(source, bwshade::BmpDialect::kStrict, kBufferBytes);
  const bool accepted =
      inputStream != nullptr && reader.ReadHeaders().outcome == bwshade::LoadOutcome::kLoaded;
  bwshade::FileStream outputFile(output, "wb");
  if (!outputFile.IsOpen()) return;
  Unbuffer(outputFile.Get());
  bwshade::FileSink sink(outputFile.Get());
  if (accepted && bwshade::WriteShadedPicture(reader, sink)) return;
  // Without memory for the rows nothing was written, and a load would have failed as refused.
  if (std::ftell(outputFile.Get()) == 0) bwshade::WriteRefusedPicture(reader, sink);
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
