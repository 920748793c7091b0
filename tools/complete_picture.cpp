/*
 * Judges a file in stages, cheapest first, and the first stage that fails answers false. File kind
 * and length against the header come before the row reader, whose header outcome must be good
 * before its report picks the row check: arithmetic alone for plain rows, decoding for run-length
 * ones.
 */
#include "tools/complete_picture.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bwshade/bmp_format.h"
#include "bwshade/bmp_rows.h"
#include "tools/platform.h"

namespace bmp2bw {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;

// Compressions 1 (RLE8), 2 (RLE4) and 4 (OS/2 RLE24) in a picture the reader took.
bool RunLengthCoded(const bwshade::LoadReport& report) {
  return report.compression == 1 || report.compression == 2 || report.compression == 4;
}

bool ReadsToItsEnd(bwshade::BmpRowReader& reader) {
  std::vector<bwshade::Pixel> row(static_cast<std::size_t>(reader.Width()));
  while (reader.ReadRows(row.data(), 1) == 1) {
  }
  // Asked only after the loop, since rows that end early can still change the outcome the headers
  // gave.
  return reader.Report().outcome == bwshade::LoadOutcome::kLoaded;
}

// The picture is at most 2^28 pixels of at most 32 bits, so the products stay far inside 64 bits.
bool PlainRowsFit(const bwshade::BmpRowReader& reader, const bwshade::FileHeader& header) {
  // Rows are padded to whole 4-byte words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, 32 bytes.
  const auto bits = static_cast<std::uint64_t>(reader.Width()) * reader.Report().bitCount;
  const std::uint64_t rows = (bits + 31) / 32 * 4 * static_cast<std::uint64_t>(reader.Height());
  // The first comparison keeps the unsigned subtraction from wrapping round when bfOffBits exceeds
  // bfSize.
  return header.bfOffBits <= header.bfSize && rows <= header.bfSize - header.bfOffBits;
}

bool HoldsCompletePicture(std::FILE* stream) {
  std::uint8_t start[kFileHeaderBytes];
  if (std::fread(start, 1, sizeof start, stream) != sizeof start) return false;
  const bwshade::FileHeader header = bwshade::ReadFileHeader(start, sizeof start);
  int error = 0;
  if (SizeOfStream(stream, error) != static_cast<std::int64_t>(header.bfSize)) return false;
  // The reader parses the file header itself, so it must start at byte 0 again.
  std::rewind(stream);
  bwshade::LoadOptions options;
  options.dialect = bwshade::BmpDialect::kCommonVariants;
  bwshade::BmpRowReader reader(stream, options);
  if (reader.Report().outcome != bwshade::LoadOutcome::kLoaded) return false;
  return RunLengthCoded(reader.Report()) ? ReadsToItsEnd(reader) : PlainRowsFit(reader, header);
}

}  // namespace

bool IsCompletePicture(const std::string& name) {
  if (FactsOfPath(name).kind != FileKind::kRegular) return false;
  int error = 0;
  std::FILE* stream = OpenForReading(name, error);
  if (stream == nullptr) return false;
  const bool complete = HoldsCompletePicture(stream);
  std::fclose(stream);
  return complete;
}

}  // namespace bmp2bw
