// Bytes become a file whose headers are read by the header queries. The queries must return
// exactly the fields the file holds, keep the defaults of the fields beyond its end, and judge
// the headers as the load's one judgement does.
#include <cstddef>
#include <cstdint>

#include "bwshade/bmp_format.h"
#include "fuzz_support.h"

namespace {

using bwshade::FileHeader;
using bwshade::HeaderVerdict;
using bwshade::InfoHeader;
using bwshade::fuzz::Fail;

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kHeadersBytes = 54;

// Reads the field of width bytes at offset into field when the data holds it whole; fields
// beyond the end must keep their defaults and a field cut in two may hold anything.
class FieldReader {
 public:
  FieldReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

  template <typename Field>
  void Expect(Field& field, std::size_t offset) const {
    if (offset + sizeof(Field) > size) return;
    std::uint32_t value = 0;
    for (std::size_t i = sizeof(Field); i-- > 0;) value = value << 8 | data[offset + i];
    field = static_cast<Field>(value);
  }
  bool Cuts(std::size_t offset, std::size_t width) const {
    return offset < size && offset + width > size;
  }

 private:
  const std::uint8_t* data;
  std::size_t size;
};

FileHeader ExpectedFileHeader(const FieldReader& reader) {
  FileHeader header;
  reader.Expect(header.bfType, 0);
  reader.Expect(header.bfSize, 2);
  reader.Expect(header.bfReserved1, 6);
  reader.Expect(header.bfReserved2, 8);
  reader.Expect(header.bfOffBits, 10);
  return header;
}

InfoHeader ExpectedInfoHeader(const FieldReader& reader) {
  InfoHeader header;
  reader.Expect(header.biSize, 14);
  reader.Expect(header.biWidth, 18);
  reader.Expect(header.biHeight, 22);
  reader.Expect(header.biPlanes, 26);
  reader.Expect(header.biBitCount, 28);
  reader.Expect(header.biCompression, 30);
  reader.Expect(header.biSizeImage, 34);
  reader.Expect(header.biXPelsPerMeter, 38);
  reader.Expect(header.biYPelsPerMeter, 42);
  reader.Expect(header.biClrUsed, 46);
  reader.Expect(header.biClrImportant, 50);
  return header;
}

// Compares one field unless the end of the file cuts it, where the value is left open.
template <typename Field>
void CheckField(const FieldReader& reader, std::size_t offset, Field got, Field expected) {
  if (!reader.Cuts(offset, sizeof(Field)) && got != expected) Fail("a query returns the field");
}

void CheckFileHeader(const FieldReader& reader, const FileHeader& got) {
  const FileHeader expected = ExpectedFileHeader(reader);
  CheckField(reader, 0, got.bfType, expected.bfType);
  CheckField(reader, 2, got.bfSize, expected.bfSize);
  CheckField(reader, 6, got.bfReserved1, expected.bfReserved1);
  CheckField(reader, 8, got.bfReserved2, expected.bfReserved2);
  CheckField(reader, 10, got.bfOffBits, expected.bfOffBits);
}

void CheckInfoHeader(const FieldReader& reader, const InfoHeader& got) {
  const InfoHeader expected = ExpectedInfoHeader(reader);
  CheckField(reader, 14, got.biSize, expected.biSize);
  CheckField(reader, 18, got.biWidth, expected.biWidth);
  CheckField(reader, 22, got.biHeight, expected.biHeight);
  CheckField(reader, 26, got.biPlanes, expected.biPlanes);
  CheckField(reader, 28, got.biBitCount, expected.biBitCount);
  CheckField(reader, 30, got.biCompression, expected.biCompression);
  CheckField(reader, 34, got.biSizeImage, expected.biSizeImage);
  CheckField(reader, 38, got.biXPelsPerMeter, expected.biXPelsPerMeter);
  CheckField(reader, 42, got.biYPelsPerMeter, expected.biYPelsPerMeter);
  CheckField(reader, 46, got.biClrUsed, expected.biClrUsed);
  CheckField(reader, 50, got.biClrImportant, expected.biClrImportant);
}

void CheckVerdict(const FieldReader& reader, std::size_t size, HeaderVerdict verdict) {
  if (size >= kHeadersBytes) {
    if (verdict != bwshade::CheckHeaders(ExpectedFileHeader(reader), ExpectedInfoHeader(reader))) {
      Fail("a whole header is judged by CheckHeaders");
    }
    return;
  }
  const bool notBmp = size >= 2 && ExpectedFileHeader(reader).bfType != 19778;
  if (verdict != (notBmp ? HeaderVerdict::kNotBmp : HeaderVerdict::kTruncatedHeader)) {
    Fail("a short header is judged truncated, or not BMP by its signature");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FieldReader reader(data, size);

  CheckFileHeader(reader, bwshade::ReadFileHeader(data, size));
  const InfoHeader infoHeader = bwshade::ReadInfoHeader(data, size);
  // The info header lies after the file header however short the file is.
  CheckInfoHeader(FieldReader(data, size >= kFileHeaderBytes ? size : 0), infoHeader);
  if (bwshade::ReadBitCount(data, size) != infoHeader.biBitCount) {
    Fail("ReadBitCount is biBitCount");
  }
  const HeaderVerdict verdict = bwshade::InspectBmpMemory(data, size);
  CheckVerdict(reader, size, verdict);
  const char* description = bwshade::DescribeVerdict(verdict);
  if (description == nullptr || description[0] == '\0') Fail("every verdict is described");
  return 0;
}
