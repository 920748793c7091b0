// Every public entry point given a null pointer (with a nonzero length where it takes one) gives
// its documented failure and touches nothing else: no read through the pointer, no image changed
// beyond what the failure documents.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bwshade/bmp_rows.h"
#include "bwshade/image.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"

namespace bwshade {
namespace {

struct NullCase {
  const char* name;
  // Runs the call on image; true when it answered with its documented failure.
  std::function<bool(RasterImage& image)> refuses;
  bool leavesImage;  // false: the failure documents a reset to the 1 x 1, 1-bit image
};

// Typed null pointers choose the overload. A bare nullptr would be ambiguous for BmpRowReader,
// which takes either a path or a stream before its options.
const std::uint8_t* const kNoBytes = nullptr;
const char* const kNoPath = nullptr;

TEST(NullPointerTest, EveryEntryPointRefusesANullPointer) {
  // The lengths are ample for the image set up below: even at 32 bits its row of 5 pixels needs
  // only 20 bytes of the 64. A refusal therefore comes from the pointer and not from a short
  // buffer.
  const NullCase cases[] = {
      {"DecodeRow1", [](RasterImage& i) { return !i.DecodeRow1(kNoBytes, 64, 0); }, true},
      {"DecodeRow4", [](RasterImage& i) { return !i.DecodeRow4(kNoBytes, 64, 0); }, true},
      {"DecodeRow8", [](RasterImage& i) { return !i.DecodeRow8(kNoBytes, 64, 0); }, true},
      {"DecodeRow24", [](RasterImage& i) { return !i.DecodeRow24(kNoBytes, 64, 0); }, true},
      {"DecodeRow32", [](RasterImage& i) { return !i.DecodeRow32(kNoBytes, 64, 0); }, true},
      {"EncodeRow1", [](RasterImage& i) { return !i.EncodeRow1(nullptr, 64, 0); }, true},
      {"EncodeRow4", [](RasterImage& i) { return !i.EncodeRow4(nullptr, 64, 0); }, true},
      {"EncodeRow8", [](RasterImage& i) { return !i.EncodeRow8(nullptr, 64, 0); }, true},
      {"EncodeRow24", [](RasterImage& i) { return !i.EncodeRow24(nullptr, 64, 0); }, true},
      {"EncodeRow32", [](RasterImage& i) { return !i.EncodeRow32(nullptr, 64, 0); }, true},
      {"LoadFromMemory", [](RasterImage& i) { return !i.LoadFromMemory(kNoBytes, 100); }, false},
      {"LoadFromMemory with options",
       [](RasterImage& i) {
         LoadReport report;
         // The load must stand left of &&, since it fills the report that the second operand
         // reads.
         return !i.LoadFromMemory(kNoBytes, 100, report,
                                  LoadOptions{BmpDialect::kCommonVariants}) &&
                report.outcome == LoadOutcome::kCannotOpen;
       },
       false},
      {"LoadFromFile", [](RasterImage& i) { return !i.LoadFromFile(kNoPath); }, false},
      {"SaveToFile", [](RasterImage& i) { return !i.SaveToFile(kNoPath); }, true},
      {"ReadFileHeader", [](RasterImage&) { return ReadFileHeader(kNoBytes, 100).bfType == 0; },
       true},
      {"ReadInfoHeader", [](RasterImage&) { return ReadInfoHeader(kNoBytes, 100).biBitCount == 0; },
       true},
      {"ReadBitCount", [](RasterImage&) { return ReadBitCount(kNoBytes, 100) == 0; }, true},
      {"ReadBitCount of a path", [](RasterImage&) { return ReadBitCount(kNoPath) == 0; }, true},
      {"InspectBmpMemory",
       [](RasterImage&) { return InspectBmpMemory(kNoBytes, 100) == HeaderVerdict::kCannotOpen; },
       true},
      {"InspectBmpFile",
       [](RasterImage&) { return InspectBmpFile(kNoPath) == HeaderVerdict::kCannotOpen; }, true},
      {"InspectBmpMemory with options",
       [](RasterImage&) {
         return InspectBmpMemory(kNoBytes, 100, LoadOptions{}).outcome == LoadOutcome::kCannotOpen;
       },
       true},
      {"InspectBmpFile with options",
       [](RasterImage&) {
         return InspectBmpFile(kNoPath, LoadOptions{}).outcome == LoadOutcome::kCannotOpen;
       },
       true},
      {"ReadChecked into a null buffer",
       [](RasterImage&) {
         const test::ScratchDirectory scratch;
         // The file holds 8 bytes and 4 are asked for, so only the null buffer can make the read
         // fail. The temporary path string lives until fopen returns.
         std::FILE* file = std::fopen(scratch.Write("bytes", test::Bytes(8, 1)).c_str(), "rb");
         // Failing to open the scratch file counts as a failed case, not as a refusal.
         if (file == nullptr) return false;
         // The position is taken after the call: still being at 0 shows that nothing was consumed
         // from the stream before the refusal.
         const bool refused = !ReadChecked(nullptr, 1, 4, file) && std::ftell(file) == 0;
         std::fclose(file);
         return refused;
       },
       true},
      {"ReadChecked from a null file",
       [](RasterImage&) {
         // The buffer is real and large enough, which leaves the null stream as the only reason to
         // refuse.
         std::uint8_t buffer[4];
         return !ReadChecked(buffer, 1, 4, nullptr);
       },
       true},
      {"BmpRowReader from null memory",
       [](RasterImage&) {
         // A constructor has no return value, so the failure is read from Report().
         BmpRowReader reader(kNoBytes, 100, LoadOptions{});
         return reader.Report().outcome == LoadOutcome::kCannotOpen;
       },
       true},
      {"BmpRowReader from a null path",
       [](RasterImage&) {
         BmpRowReader reader(kNoPath, LoadOptions{});
         return reader.Report().outcome == LoadOutcome::kCannotOpen;
       },
       true},
      {"BmpRowReader from a null stream",
       [](RasterImage&) {
         // The cast selects the stream constructor over the one taking a path.
         BmpRowReader reader(static_cast<std::FILE*>(nullptr), LoadOptions{});
         return reader.Report().outcome == LoadOutcome::kCannotOpen;
       },
       true},
      {"BmpRowReader rows into null",
       [](RasterImage&) {
         test::BmpFields fields;
         // Declared before the reader so that the bytes outlive it, whether or not it keeps a
         // pointer to them.
         const test::Bytes file = test::BuildBmp(fields);
         BmpRowReader reader(file.data(), file.size(), LoadOptions{});
         // The reader must first have opened a good file. Without that check, zero rows could come
         // from a failed open instead of the null destination.
         return reader.Report().outcome == LoadOutcome::kLoaded && reader.ReadRows(nullptr, 1) == 0;
       },
       true},
  };
  for (const NullCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh image for every case, so a reset caused by one failure cannot change what the next
    // case starts from.
    RasterImage image;
    // Width 5 and depth 8 both differ from the 1 x 1, 1-bit reset state, so the checks below can
    // tell an untouched image from a reset one.
    ASSERT_TRUE(image.Resize(5, 2));
    ASSERT_TRUE(image.ChangeBitDepth(8));
    // A marker in the last pixel, with four different bytes, shows up both overwritten and
    // reordered channels, alpha included.
    image.StorePixel(4, 1, Pixel{1, 2, 3, 4});
    // A failed expectation does not stop the loop: the image is still examined and the remaining
    // cases still run.
    EXPECT_TRUE(c.refuses(image));
    if (c.leavesImage) {
      EXPECT_EQ(image.Width(), 5);
      EXPECT_EQ(image.BitDepth(), 8);
      EXPECT_EQ(test::PixelBytes(image.PixelValue(4, 1)), (std::array<int, 4>{1, 2, 3, 4}));
    } else {
      EXPECT_EQ(image.Width(), 1);
      EXPECT_EQ(image.BitDepth(), 1);
    }
  }
}

}  // namespace
}  // namespace bwshade
