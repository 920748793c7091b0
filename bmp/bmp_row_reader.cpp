// The public row reader: the codec's own reader behind a source it owns (a file it opened, the
// caller's stream or memory), the picture described as a load would give it.
#include <memory>

#include "bmp/bit_depths.h"
#include "bmp/bmp_reader.h"
#include "bmp/opened_source.h"
#include "bmp/size_arithmetic.h"
#include "bwshade/bmp_rows.h"
#include "bwshade/image_limits.h"

namespace bwshade {

class BmpRowReader::State {
 public:
  // Reads the headers from the opened source, or reports that it could not be opened.
  State(const LoadOptions& options, std::unique_ptr<OpenedSource> from)
      : opened(std::move(from)), reader(opened->Source(), options) {
    report = opened->IsOpen() ? reader.ReadHeaders() : opened->CannotOpen(options.dialect);
    readable = report.outcome == LoadOutcome::kLoaded;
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
      // One call gives no more than the reader's buffer holds, so the loop asks again: for 100
      // rows at 40 a call it takes 40, 40 and 20. A count of 0 means that the picture's rows are
      // used up.
      const int count = reader.ReadPixelRows(RowAt(rows, width, given), maxRows - given);
      if (count == 0) break;
      given += count;
    }
    // Copied again after the rows, since a cut in the data shows only while they are read.
    report = reader.Report();
    return given;
  }

  int RowY(int fileRow) const { return reader.RowY(fileRow); }

 private:
  std::unique_ptr<OpenedSource> opened;
  BmpReader reader;
  LoadReport report;
  bool readable = false;
};

BmpRowReader::BmpRowReader(const char* path, const LoadOptions& options)
    : state(std::make_unique<State>(options, std::make_unique<OpenedSource>(path))) {}

BmpRowReader::BmpRowReader(const std::uint8_t* data, std::size_t size, const LoadOptions& options)
    : state(std::make_unique<State>(options, std::make_unique<OpenedSource>(data, size))) {}

BmpRowReader::BmpRowReader(std::FILE* stream, const LoadOptions& options)
    : state(std::make_unique<State>(options, std::make_unique<OpenedSource>(stream))) {}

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
  // An unreadable picture has PaletteSize 0, so no index passes the range test and the white,
  // alpha 0 default is given.
  const bool held = IsIndexedDepth(BitDepth()) && index >= 0 && index < PaletteSize();
  return held ? state->Layout().palette[index] : Pixel{255, 255, 255, 0};
}

int BmpRowReader::HorizontalResolution() const {
  // This depends on complete headers, not on readable rows, so a picture refused after its headers
  // were read still tells its resolution.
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
