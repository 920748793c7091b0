/*
 * Turns run-length codes into rows, one for each successful NextRow call. NextRow clears the
 * caller's row and either hands it out blank or lets DecodeRow paint codes over it until an escape
 * ends the row. Every code byte comes through ReadByte or ReadPair from one shared buffer, which
 * is refilled from the source when it runs dry. Jumps and the end of the bitmap outlive a call as
 * member state, so rows come strictly in file order.
 */
#include "bmp/rle_rows.h"

#include <algorithm>
#include <cstring>

namespace bwshade {
namespace {

// The second byte of a code whose first byte is 0.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

std::uint8_t HighNibble(std::uint8_t byte) { return static_cast<std::uint8_t>(byte >> 4); }
std::uint8_t LowNibble(std::uint8_t byte) { return static_cast<std::uint8_t>(byte & 0x0F); }

}  // namespace

RleRows::RleRows(ByteSource& source, RowCoding coding, int width, int height)
    : source(source),
      fourBits(coding == RowCoding::kRle4),
      pixels24(coding == RowCoding::kRle24),
      width(width),
      height(height) {}

bool RleRows::ReadByte(std::uint8_t& byte) {
  if (position == filled) {
    // Once a refill has brought nothing, cut stays set and the source is not asked again.
    if (cut) return false;
    filled = source.Read(buffer, sizeof buffer);
    position = 0;
    if (filled == 0) {
      cut = true;
      return false;
    }
  }
  byte = buffer[position++];
  return true;
}

bool RleRows::ReadPair(std::uint8_t& first, std::uint8_t& second) {
  if (filled - position >= 2) {
    first = buffer[position];
    second = buffer[position + 1];
    position += 2;
    return true;
  }
  // The pair may straddle a refill, so here each byte is fetched on its own.
  return ReadByte(first) && ReadByte(second);
}

bool RleRows::NextRow(std::uint8_t* indices) {
  if (rowsGiven == height) return false;
  const std::size_t elementBytes = pixels24 ? 4 : 1;
  std::fill(indices, indices + elementBytes * static_cast<std::size_t>(width), std::uint8_t{0});
  if (bitmapEnded || blankRowsPending > 0) {
    if (blankRowsPending > 0) --blankRowsPending;
    ++rowsGiven;
    return true;
  }
  // Taken only when a row is decoded, so a delta's landing column survives the blank rows handed
  // out before it.
  int x = nextRowStart;
  nextRowStart = 0;
  if (!DecodeRow(indices, x) && x < width) return false;
  ++rowsGiven;
  return true;
}

bool RleRows::DecodeRow(std::uint8_t* indices, int& x) {
  for (;;) {
    std::uint8_t count = 0;
    std::uint8_t value = 0;
    if (!ReadPair(count, value)) return false;
    if (count > 0 && pixels24) {
      if (!PaintPixelRun(indices, x, count, value)) return false;
      continue;
    }
    if (count > 0) {
      PaintRun(indices, x, count, value);
      continue;
    }
    switch (value) {
      case kEndOfLine:
        return true;
      case kEndOfBitmap:
        bitmapEnded = true;
        return true;
      case kDelta: {
        std::uint8_t right = 0;
        std::uint8_t down = 0;
        if (!ReadPair(right, down)) return false;
        // Keeping x at or below width is what lets the paint methods form their ranges without a
        // further check.
        x = std::min(x + right, width);
        if (down == 0) continue;
        // Ending this row is the first step down: with down = 3, two blank rows follow and
        // decoding resumes in the third, at column x.
        blankRowsPending = down - 1;
        nextRowStart = x;
        return true;
      }
      default:
        if (!(pixels24 ? PaintAbsolutePixels(indices, x, value)
                       : PaintAbsolute(indices, x, value))) {
          return false;
        }
    }
  }
}

void RleRows::PaintRun(std::uint8_t* indices, int& x, int count, std::uint8_t value) const {
  const int end = std::min(x + count, width);
  if (fourBits) {
    // The nibbles alternate from the run's start, not from even columns: value 0xAB at x = 3 puts
    // 10 in column 3 and 11 in column 4.
    for (int i = x; i < end; ++i)
      indices[i] = (i - x) % 2 == 0 ? HighNibble(value) : LowNibble(value);
  } else if (end - x == 1) {
    indices[x] = value;  // the commonest run in detailed pictures, and no call
  } else {
    std::fill(indices + x, indices + end, value);
  }
  x = end;
}

bool RleRows::PaintAbsolute(std::uint8_t* indices, int& x, int count) {
  const int bytes = fourBits ? (count + 1) / 2 : count;
  const auto put = [&](std::uint8_t index) {
    // Pixels past the row's end are dropped but their bytes are still consumed, so the next code
    // is read from the right place.
    if (x < width) indices[x++] = index;
  };
  for (int i = 0; i < bytes; ++i) {
    std::uint8_t byte = 0;
    if (!ReadByte(byte)) return false;
    if (!fourBits) {
      put(byte);
      continue;
    }
    put(HighNibble(byte));
    // With 5 pixels in 3 bytes, the last byte's low nibble is filler and is skipped.
    if (2 * i + 1 < count) put(LowNibble(byte));
  }
  // Absolute runs end on a 16-bit boundary; a missing pad byte shows at the next read.
  std::uint8_t pad = 0;
  if (bytes % 2 == 1) ReadByte(pad);
  return true;
}

// An RLE24 run: count times the pixel whose blue came with the count.
bool RleRows::PaintPixelRun(std::uint8_t* pixels, int& x, int count, std::uint8_t blue) {
  std::uint8_t blueGreenRed[3] = {blue, 0, 0};
  if (!ReadPair(blueGreenRed[1], blueGreenRed[2])) return false;
  const int end = x + count;
  while (x < end && x < width) PutPixel(pixels, x, blueGreenRed);
  return true;
}

bool RleRows::PaintAbsolutePixels(std::uint8_t* pixels, int& x, int count) {
  for (int i = 0; i < count; ++i) {
    std::uint8_t blueGreenRed[3];
    if (!ReadByte(blueGreenRed[0]) || !ReadPair(blueGreenRed[1], blueGreenRed[2])) return false;
    if (x < width) PutPixel(pixels, x, blueGreenRed);
  }
  std::uint8_t pad = 0;
  // Three bytes a pixel make the byte total odd exactly when count is odd: 3 pixels take 9 bytes
  // and a pad.
  if (count % 2 == 1) ReadByte(pad);
  return true;
}

void RleRows::PutPixel(std::uint8_t* pixels, int& x, const std::uint8_t* blueGreenRed) const {
  // Only three of the four bytes are copied, so alpha keeps the 0 from NextRow's clearing; callers
  // check x against width first.
  std::memcpy(pixels + 4 * static_cast<std::size_t>(x++), blueGreenRed, 3);
}

}  // namespace bwshade
