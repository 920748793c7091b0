// Header queries: the headers of a file read alone, from whole, short, foreign and missing files.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

using test::Append16;
using test::Append32;
using test::BmpFields;
using test::BuildBmp;
using test::Bytes;
using test::Get32;
using test::ReadFileBytes;
using test::ScratchDirectory;

using FileFields = std::array<std::int64_t, 5>;
using InfoFields = std::array<std::int64_t, 11>;

// As an array, a whole header is compared and printed by one expectation. 64-bit elements hold the
// unsigned 32-bit fields and the negative values alike without change.
FileFields FieldsOf(const FileHeader& h) {
  return {h.bfType, h.bfSize, h.bfReserved1, h.bfReserved2, h.bfOffBits};
}

// The elements follow the order of the fields in the file, which tests rely on when they replace
// one by its index.
InfoFields FieldsOf(const InfoHeader& h) {
  return {h.biSize,          h.biWidth,       h.biHeight,      h.biPlanes,
          h.biBitCount,      h.biCompression, h.biSizeImage,   h.biXPelsPerMeter,
          h.biYPelsPerMeter, h.biClrUsed,     h.biClrImportant};
}

// What a file that cannot be opened gives: the defaults, every other field 0.
const InfoFields kDefaultInfo{0, 0, 0, 1, 0, 0, 0, 3780, 3780, 0, 0};

// A file header with a distinct value in every field.
Bytes DistinctFileHeader() {
  // No byte value occurs twice, so a swapped, shifted or half-read field shows. The last value has
  // its top bit set and would come out negative if read as signed. The sizes 2, 4, 2, 2 and 4 make
  // the 14 bytes of the header.
  Bytes bytes;
  Append16(bytes, 0x4D42);
  Append32(bytes, 0x11223344);
  Append16(bytes, 0x5566);
  Append16(bytes, 0x7788);
  Append32(bytes, 0x99AABBCC);
  return bytes;
}

// Here bfType is 0, whereas a file that opens but is empty keeps 19778, so the signature tells the
// two apart.
TEST(HeaderQueriesTest, MissingFileGivesDefaultsAndBitCountZero) {
  const ScratchDirectory directory;
  const std::string missing = directory.File("missing.bmp");
  // The cast gives both list elements the type const char*, without which the loop's list has no
  // single type.
  for (const char* path : {missing.c_str(), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(path == nullptr ? "null path" : path);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(FieldsOf(ReadFileHeader(path)), (FileFields{0, 0, 0, 0, 0}));
    EXPECT_EQ(FieldsOf(ReadInfoHeader(path)), kDefaultInfo);
    EXPECT_EQ(ReadBitCount(path), 0);
  }
}

// 19778 is 0x4D42, the letters BM: once the file is open, a field that gets no bytes keeps its
// preset value.
TEST(HeaderQueriesTest, EmptyFileKeepsTheDefaultSignature) {
  const ScratchDirectory directory;
  const std::string path = directory.Write("empty.bmp", {});
  EXPECT_EQ(FieldsOf(ReadFileHeader(path.c_str())), (FileFields{19778, 0, 0, 0, 0}));
  EXPECT_EQ(FieldsOf(ReadInfoHeader(path.c_str())), kDefaultInfo);
}

// The file ends exactly where the info header would begin, so the first header is complete and the
// second has nothing to read.
TEST(HeaderQueriesTest, FileOfOnlyAFileHeader) {
  const ScratchDirectory directory;
  const std::string path = directory.Write("fourteen.bmp", DistinctFileHeader());
  EXPECT_EQ(FieldsOf(ReadFileHeader(path.c_str())),
            (FileFields{0x4D42, 0x11223344, 0x5566, 0x7788, 0x99AABBCC}));
  EXPECT_EQ(FieldsOf(ReadInfoHeader(path.c_str())), kDefaultInfo);
  EXPECT_EQ(ReadBitCount(path.c_str()), 0);
}

TEST(HeaderQueriesTest, FieldCutByTheEndOfTheFileKeepsItsDefault) {
  const ScratchDirectory directory;
  Bytes file = DistinctFileHeader();
  // The one byte left of bfReserved1 is not zero, so the expected 0 shows that a partly read field
  // is dropped, not filled in halfway.
  file.resize(7);  // bfType, bfSize and one byte of bfReserved1
  EXPECT_EQ(FieldsOf(ReadFileHeader(directory.Write("cut.bmp", file).c_str())),
            (FileFields{0x4D42, 0x11223344, 0, 0, 0}));

  BmpFields fields;
  fields.biWidth = 300;
  fields.biHeight = 200;
  Bytes bmp = BuildBmp(fields);
  // The two bytes left of biHeight already spell 200, yet 0 is expected: a field counts only when
  // all its bytes are there. The fields after it keep their defaults too, such as 3780 for the
  // resolution.
  bmp.resize(14 + 10);  // biSize, biWidth and half of biHeight
  InfoFields expected = kDefaultInfo;
  // Elements 0 and 1 are biSize and biWidth, the only fields that arrived whole.
  expected[0] = 40;
  expected[1] = 300;
  EXPECT_EQ(FieldsOf(ReadInfoHeader(directory.Write("cut-info.bmp", bmp).c_str())), expected);
}

// The queries hand back what the file says, even a negative width or 5 bits per pixel; judging the
// values is left to the load and the verdicts.
TEST(HeaderQueriesTest, ContentIsNotValidated) {
  BmpFields fields;
  fields.bfType = 0x5958;  // "XY"
  fields.biSize = 108;     // still read in the 40-byte layout
  fields.biWidth = -7;
  fields.biHeight = 9;
  fields.biPlanes = 3;
  fields.biBitCount = 5;
  fields.biCompression = 2;
  fields.biXPelsPerMeter = -1234;
  fields.biYPelsPerMeter = 5678;
  fields.pixels = {1, 2, 3, 4, 5, 6};
  Bytes bmp = BuildBmp(fields);
  // The offsets count from the start of the file: 14 bytes of file header, then 32 and 36 bytes
  // into the info header.
  test::Put32(bmp, 46, 0xDEADBEEF);  // biClrUsed
  test::Put32(bmp, 50, 77);          // biClrImportant
  const ScratchDirectory directory;
  const std::string path = directory.Write("foreign.bmp", bmp);
  EXPECT_EQ(ReadFileHeader(path.c_str()).bfType, 0x5958);
  EXPECT_EQ(FieldsOf(ReadInfoHeader(path.c_str())),
            (InfoFields{108, -7, 9, 3, 5, 2, 6, -1234, 5678, 0xDEADBEEF, 77}));
  EXPECT_EQ(ReadBitCount(path.c_str()), 5);
}

// The size field is checked against the real length of the file and against the raw bytes at
// offset 2, so an error in saving and one in reading show separately. The pixels start after 54
// header bytes and a table of 256 four-byte entries, at 1078.
TEST(HeaderQueriesTest, SavedEightBitFileReadsBack) {
  RasterImage image;
  image.Resize(3, 2);
  image.ChangeBitDepth(8);
  const ScratchDirectory directory;
  const std::string path = directory.File("saved.bmp");
  ASSERT_TRUE(image.SaveToFile(path.c_str()));
  const Bytes written = ReadFileBytes(path);
  const FileHeader fileHeader = ReadFileHeader(path.c_str());
  EXPECT_EQ(fileHeader.bfSize, written.size());
  EXPECT_EQ(fileHeader.bfSize, Get32(written, 2));
  EXPECT_EQ(fileHeader.bfOffBits, 54u + 256u * 4u);
  EXPECT_EQ(ReadBitCount(path.c_str()), 8);
  const InfoHeader infoHeader = ReadInfoHeader(path.c_str());
  EXPECT_EQ(infoHeader.biWidth, 3);
  EXPECT_EQ(infoHeader.biHeight, 2);
}

// The verdict forms are the strict load's outcomes in other words: a folder, which opens but
// cannot be read, is what the load says of it, and each phrase is the load's own where it names
// no value of the file.
TEST(HeaderQueriesTest, VerdictsAgreeWithTheStrictLoadsReport) {
  const ScratchDirectory directory;
  // The same options go to the load and to the inspection, since their outcomes are comparable
  // only under one dialect and one pixel limit.
  const LoadOptions strict{BmpDialect::kStrict, kMaxImagePixels};
  BmpFields rle;
  rle.biBitCount = 8;
  rle.biCompression = 1;
  const std::string files[] = {directory.Path(), directory.Write("short.bmp", Bytes{'B', 'M', 0}),
                               directory.Write("rle.bmp", BuildBmp(rle))};
  // Each verdict belongs to the file at the same index. The three-byte file has the right
  // signature, so it is refused for its length and not as foreign.
  const HeaderVerdict expected[] = {HeaderVerdict::kCannotOpen, HeaderVerdict::kTruncatedHeader,
                                    HeaderVerdict::kUnsupportedCompression};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i]);
    // Without options the call gives a verdict; with them, below, it gives a report whose outcome
    // has to equal that of a real load.
    EXPECT_EQ(InspectBmpFile(files[i].c_str()), expected[i]);
    // A new picture and report for each file keep an earlier outcome from passing for this one.
    RasterImage image;
    LoadReport report;
    EXPECT_FALSE(image.LoadFromFile(files[i].c_str(), report, strict));
    EXPECT_EQ(InspectBmpFile(files[i].c_str(), strict).outcome, report.outcome);
  }
  // The texts are compared by content, as one side is a literal-style C string and the other a
  // temporary string.
  EXPECT_STREQ(DescribeVerdict(HeaderVerdict::kTruncatedHeader),
               DescribeLoad(LoadReport{LoadOutcome::kTruncatedHeader}).c_str());
  EXPECT_STREQ(DescribeVerdict(HeaderVerdict::kBadDimensions),
               DescribeLoad(LoadReport{LoadOutcome::kBadDimensions}).c_str());
  EXPECT_STREQ(DescribeVerdict(HeaderVerdict::kAccepted), "accepted");
}

}  // namespace
}  // namespace bwshade
