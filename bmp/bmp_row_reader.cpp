// The public row reader: the codec's own reader behind a source it owns (a file it opened, the
// caller's stream or memory), the picture described as a load would give it.
#include <cerrno>
#include <memory>

#include "bmp/bit_depths.h"
#include "bmp/bmp_reader.h"
#include "bmp/byte_stream.h"
#include "bmp/file_stream.h"
#include "bmp/size_arithmetic.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/image_limits.h"

namespace bwshade {

class BmpRowReader::State {
 public:
  // Reads the headers from source (opened: the file behind it, when the reader opened it).
  State(const LoadOptions& options, std::unique_ptr<ByteSource> from,
        std::unique_ptr<FileStream> opened = nullptr)
      : file(std::move(opened)), source(std::move(from)), reader(*source, options) {
    report = reader.ReadHeaders();
    readable = report.outcome == LoadOutcome::kLoaded;
  }

  // A picture that could not be opened.
  State(const LoadOptions& options, int systemError)
      : source(std::make_unique<MemorySource>(nullptr, 0)), reader(*source, options) {
    report.outcome = LoadOutcome::kCannotOpen;
    report.systemError = systemError;
    report.dialect = options.dialect;
  }

  const BmpLayout& Layout() const { return reader.Layout(); }
  bool Readable() const { return readable; }
  const LoadReport& Report() const { return report; }
  bool HeadersComplete() const { return reader.HeadersComplete(); }

  int ReadRows(Pixel* rows, int maxRows) {
    if (!readable || rows == nullptr) return 0;
    const auto width = static_cast<std::size_t>(Layout().width);
    int given = 0;
    while (given < maxRows) {
      const int count = reader.ReadPixelRows(RowAt(rows, width, given), maxRows - given);
      if (count == 0) break;
      given += count;
    }
    report = reader.Report();
    return given;
  }

  int RowY(int fileRow) const { return reader.RowY(fileRow); }

 private:
  std::unique_ptr<FileStream> file;
  std::unique_ptr<ByteSource> source;
  BmpReader reader;
  LoadReport report;
  bool readable = false;
};

BmpRowReader::BmpRowReader(const char* path, const LoadOptions& options) {
  errno = 0;
  auto file = std::make_unique<FileStream>(path, "rb");
  if (!file->IsOpen()) {
    state = std::make_unique<State>(options, path == nullptr ? ENOENT : errno);
    return;
  }
  auto source = std::make_unique<FileSource>(file->Get());
  state = std::make_unique<State>(options, std::move(source), std::move(file));
}

BmpRowReader::BmpRowReader(const std::uint8_t* data, std::size_t size, const LoadOptions& options) {
  if (data == nullptr && size > 0) {
    state = std::make_unique<State>(options, 0);
    return;
  }
  state = std::make_unique<State>(options, std::make_unique<MemorySource>(data, size));
}

BmpRowReader::BmpRowReader(std::FILE* stream, const LoadOptions& options) {
  if (stream == nullptr) {
    state = std::make_unique<State>(options, EBADF);
    return;
  }
  state = std::make_unique<State>(options, std::make_unique<FileSource>(stream));
}

BmpRowReader::~BmpRowReader() = default;

const LoadReport& BmpRowReader::Report() const { return state->Report(); }

int BmpRowReader::Width() const { return state->Readable() ? state->Layout().width : 0; }
int BmpRowReader::Height() const { return state->Readable() ? state->Layout().height : 0; }
int BmpRowReader::BitDepth() const { return state->Readable() ? state->Layout().bitDepth : 0; }

int BmpRowReader::PaletteSize() const {
  const int depth = BitDepth();
  // As an image of the depth counts its colours: 2^24 at 32 bits, which 2^32 would overflow.
  return depth == 0 ? 0 : IntegerPower(2, depth == 32 ? 24 : depth);
}

Pixel BmpRowReader::PaletteEntry(int index) const {
  const bool held = IsIndexedDepth(BitDepth()) && index >= 0 && index < PaletteSize();
  return held ? state->Layout().palette[index] : Pixel{255, 255, 255, 0};
}

int BmpRowReader::HorizontalResolution() const {
  return state->HeadersComplete() ? state->Layout().xResolution : 0;
}

int BmpRowReader::VerticalResolution() const {
  return state->HeadersComplete() ? state->Layout().yResolution : 0;
}

int BmpRowReader::ReadRows(Pixel* rows, int maxRows) { return state->ReadRows(rows, maxRows); }

int BmpRowReader::RowY(int fileRow) const {
  return fileRow >= 0 && fileRow < Height() ? state->RowY(fileRow) : -1;
}

}  // namespace bwshade
