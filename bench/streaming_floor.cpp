// The speed floor for the shade conversion, the plainest C program for the job: it reads 1 MiB
// blocks of whole rows with one fread, shades them in place with the double formula and writes
// each block with one fwrite, with no second buffer and no call per row. Every ratio of the
// module's speed is taken against it. It writes the same bytes as the library's export for the
// benchmark's inputs (8-bit indexed with a full colour table, 16-bit, 24-bit and 32-bit BI_RGB or
// 16-bit BI_BITFIELDS, bottom-up) and refuses everything else rather than guess; only a 24-bit
// input's rows are the output's, so the other depths decode into a block of output rows first.
//
// Usage: streaming_floor IN OUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "comparison_output.h"

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;  // rows per read: about this many bytes

std::uint32_t Little32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

std::uint16_t Little16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::size_t RowLength(int bits, int width) {
  return (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 31) / 32 * 4;
}

// Right shift that brings a 16-bit channel mask's top bit down to bit 4.
int MaskShift(std::uint32_t mask) {
  int shift = 0;
  while ((mask >> shift) > 31) ++shift;
  return shift;
}

struct Input {
  std::FILE* file = nullptr;
  int width = 0;
  int height = 0;
  int bits = 0;
  std::int32_t xResolution = 0;
  std::int32_t yResolution = 0;
  std::uint8_t palette[256][4] = {};
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // red, green, blue
  int shifts[3] = {};
};

bool ReadExactly(std::FILE* file, void* buffer, std::size_t size) {
  return std::fread(buffer, 1, size, file) == size;
}

bool SkipForward(std::FILE* file, long count) {
  std::uint8_t scrap[4096];
  while (count > 0) {
    const std::size_t step = count > 4096 ? 4096 : static_cast<std::size_t>(count);
    if (!ReadExactly(file, scrap, step)) return false;
    count -= static_cast<long>(step);
  }
  return true;
}

// Reads both headers and whatever stands between them and the rows; false for any other file.
bool OpenInput(const char* path, Input& input) {
  input.file = std::fopen(path, "rb");
  std::uint8_t head[54];
  if (input.file == nullptr || !ReadExactly(input.file, head, sizeof head)) return false;
  const std::uint32_t offBits = Little32(head + 10);
  const std::uint32_t compression = Little32(head + 30);
  input.width = static_cast<std::int32_t>(Little32(head + 18));
  input.height = static_cast<std::int32_t>(Little32(head + 22));
  input.bits = Little16(head + 28);
  input.xResolution = static_cast<std::int32_t>(Little32(head + 38));
  input.yResolution = static_cast<std::int32_t>(Little32(head + 42));
  if (head[0] != 'B' || head[1] != 'M' || input.width <= 0 || input.height <= 0) return false;
  long consumed = 54;
  if (input.bits == 8 && compression == 0) {
    if (offBits < 54 + sizeof input.palette ||
        !ReadExactly(input.file, input.palette, sizeof input.palette)) {
      return false;
    }
    consumed += static_cast<long>(sizeof input.palette);
  } else if (input.bits == 16 && compression == 3) {
    std::uint8_t fields[12];
    if (!ReadExactly(input.file, fields, sizeof fields)) return false;
    for (int i = 0; i < 3; ++i) input.masks[i] = Little16(fields + 4 * i);
    consumed += 12;
  } else if (!((input.bits == 16 || input.bits == 24 || input.bits == 32) && compression == 0)) {
    return false;
  }
  for (int i = 0; i < 3; ++i) input.shifts[i] = MaskShift(input.masks[i]);
  return SkipForward(input.file, static_cast<long>(offBits) - consumed);
}

// Blue, green and red of each pixel of one file row, 3 bytes a pixel.
void DecodeRow(const Input& input, const std::uint8_t* in, std::uint8_t* out) {
  for (int x = 0; x < input.width; ++x, out += 3) {
    switch (input.bits) {
      case 8:
        std::memcpy(out, input.palette[in[x]], 3);
        break;
      case 16: {
        const std::uint32_t word = Little16(in + 2 * x);
        out[0] = static_cast<std::uint8_t>(((word & input.masks[2]) >> input.shifts[2]) * 8);
        out[1] = static_cast<std::uint8_t>(((word & input.masks[1]) >> input.shifts[1]) * 8);
        out[2] = static_cast<std::uint8_t>(((word & input.masks[0]) >> input.shifts[0]) * 8);
        break;
      }
      default:
        std::memcpy(out,
                    in + static_cast<std::size_t>(x) * static_cast<std::size_t>(input.bits / 8), 3);
    }
  }
}

// Whitens the bright pixels of a row, all but its last pixel.
void ShadeRow(std::uint8_t* row, int width) {
  for (int x = 0; x < width - 1; ++x, row += 3) {
    if (comparison::IsBright(row[2], row[1], row[0])) row[0] = row[1] = row[2] = 255;
  }
}

// Whitens the bright pixels of every row of a block, all but the picture's bottom row (the first
// in the file) and every row's last pixel, and zeroes the row fill as the export writes it.
void ShadeBlock(std::uint8_t* block, std::size_t rowLength, int rows, int firstFileRow, int width) {
  for (int r = 0; r < rows; ++r) {
    std::uint8_t* row = block + rowLength * static_cast<std::size_t>(r);
    if (firstFileRow + r > 0) ShadeRow(row, width);
    std::memset(row + 3 * static_cast<std::size_t>(width), 0,
                rowLength - 3 * static_cast<std::size_t>(width));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Input input;
  if (argc != 3 || !OpenInput(argv[1], input)) {
    std::fprintf(stderr, "usage: streaming_floor IN OUT (IN: an 8, 16, 24 or 32-bit BMP)\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  const std::size_t inLength = RowLength(input.bits, input.width);
  const std::size_t outLength = RowLength(24, input.width);
  const std::size_t blockRows = kBlockBytes / outLength > 0 ? kBlockBytes / outLength : 1;
  std::vector<std::uint8_t> block(outLength * blockRows);
  // Rows of another depth arrive in a block of their own and are decoded into the output's.
  std::vector<std::uint8_t> stored(input.bits == 24 ? 0 : inLength * blockRows);
  std::uint8_t* readInto = input.bits == 24 ? block.data() : stored.data();
  comparison::WriteHeaders24(out, input.width, input.height, input.xResolution, input.yResolution);
  for (int fileRow = 0; fileRow < input.height;) {
    const int rows = static_cast<int>(
        std::min<std::size_t>(blockRows, static_cast<std::size_t>(input.height - fileRow)));
    if (!ReadExactly(input.file, readInto, inLength * static_cast<std::size_t>(rows))) return 1;
    for (int r = 0; r < rows && input.bits != 24; ++r) {
      DecodeRow(input, readInto + inLength * static_cast<std::size_t>(r),
                block.data() + outLength * static_cast<std::size_t>(r));
    }
    ShadeBlock(block.data(), outLength, rows, fileRow, input.width);
    std::fwrite(block.data(), 1, outLength * static_cast<std::size_t>(rows), out);
    fileRow += rows;
  }
  std::fclose(input.file);
  return std::fclose(out) == 0 ? 0 : 1;
}
