#include "bmp/rle_encoder.h"

#include <algorithm>

namespace bwshade {
namespace {

// What tells the two codings apart. Absolute-run chunks are even, so that only a row's last
// chunk may need a pad byte; RLE4 run pieces are even too, so that a run of alternating nibbles
// keeps its phase from piece to piece.
struct Coding {
  int period;           // a run repeats its first period indices
  int shortestRun;      // a run worth its code where no absolute run is pending
  int shortestBreak;    // a run worth ending a pending absolute run for
  int longestRunPiece;  // pixels of one encoded run at the most
  int longestChunk;     // pixels of one absolute run at the most
  bool fourBits;
};

constexpr Coding kRle8Coding{1, 2, 6, 255, 254, false};
constexpr Coding kRle4Coding{2, 4, 12, 254, 252, true};

class CodeWriter {
 public:
  CodeWriter(const Coding& coding, const std::uint8_t* indices, std::uint8_t* codes)
      : coding(coding), indices(indices), codes(codes) {}

  void Put(std::uint8_t byte) { codes[written++] = byte; }
  std::size_t Written() const { return written; }

  // The pixels from first on, count of them, as encoded runs of their first period indices.
  void Run(int first, int count) {
    const std::uint8_t value = coding.fourBits ? PairByte(first, count) : indices[first];
    for (int left = count; left > 0; left -= coding.longestRunPiece) {
      Put(static_cast<std::uint8_t>(std::min(left, coding.longestRunPiece)));
      Put(value);
    }
  }

  // The pixels first to end - 1 as absolute runs; a piece too short for one is a run. An RLE4
  // absolute run is never of odd length: its last pixel becomes a run of its own.
  void Literal(int first, int end) {
    while (first < end) {
      int count = std::min(end - first, coding.longestChunk);
      if (coding.fourBits && count > 2 && count % 2 == 1) --count;
      if (count < 3) {
        ShortLiteral(first, count);
      } else {
        Absolute(first, count);
      }
      first += count;
    }
  }

 private:
  std::uint8_t PairByte(int first, int count) const {
    const int second = count > 1 ? indices[first + 1] : 0;
    return static_cast<std::uint8_t>(indices[first] << 4 | second);
  }

  // One or two pixels: at RLE4 any two are a run of their own, at RLE8 each pixel is one.
  void ShortLiteral(int first, int count) {
    if (coding.fourBits) return Run(first, count);
    for (int i = first; i < first + count; ++i) Run(i, 1);
  }

  void Absolute(int first, int count) {
    Put(0);
    Put(static_cast<std::uint8_t>(count));
    const std::size_t start = written;
    if (coding.fourBits) {
      for (int i = 0; i < count; i += 2) Put(PairByte(first + i, std::min(2, count - i)));
    } else {
      for (int i = first; i < first + count; ++i) Put(indices[i]);
    }
    if ((written - start) % 2 == 1) Put(0);
  }

  const Coding& coding;
  const std::uint8_t* indices;
  std::uint8_t* codes;
  std::size_t written = 0;
};

// How many pixels from x on repeat the period indices that start at x.
int RunLengthAt(const std::uint8_t* indices, int x, int width, int period) {
  int length = std::min(period, width - x);
  while (x + length < width && indices[x + length] == indices[x + length - period]) ++length;
  return length;
}

}  // namespace

std::size_t MaxRleRowBytes(int width) {
  const auto pixels = static_cast<std::size_t>(width);
  return pixels + 2 * (pixels / 252) + 6;
}

std::size_t EncodeRleRow(RowCoding coding, const std::uint8_t* indices, int width,
                         std::uint8_t* codes) {
  const Coding& rules = coding == RowCoding::kRle4 ? kRle4Coding : kRle8Coding;
  CodeWriter writer(rules, indices, codes);
  int literalStart = -1;  // the first pixel of the pending absolute run; -1: none pending
  for (int x = 0; x < width;) {
    const int run = RunLengthAt(indices, x, width, rules.period);
    if (run < (literalStart < 0 ? rules.shortestRun : rules.shortestBreak)) {
      if (literalStart < 0) literalStart = x;
      ++x;
      continue;
    }
    // An RLE4 absolute run of odd length takes the first pixel of the run that ends it: that
    // pixel fills the nibble the pad would, and the run keeps its alternation.
    const int literalEnd =
        literalStart >= 0 && rules.fourBits && (x - literalStart) % 2 == 1 ? x + 1 : x;
    if (literalStart >= 0) writer.Literal(literalStart, literalEnd);
    literalStart = -1;
    writer.Run(literalEnd, run - (literalEnd - x));
    x += run;
  }
  if (literalStart >= 0) writer.Literal(literalStart, width);
  writer.Put(0);
  writer.Put(kRleEndOfLine);
  return writer.Written();
}

}  // namespace bwshade
