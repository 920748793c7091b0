// Images as values: copies from const sources leave them untouched, copy assignment is the copy,
// moves take everything and leave a valid default image, vectors of images copy and move, and
// threads may copy one shared const image at once.
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "bwshade/image.h"
#include "support/bmp_builder.h"

namespace bwshade {
namespace {

using test::PixelBytes;

static_assert(std::is_nothrow_move_constructible_v<RasterImage>);
static_assert(std::is_nothrow_move_assignable_v<RasterImage>);
static_assert(std::is_copy_constructible_v<RasterImage>);
static_assert(std::is_copy_assignable_v<RasterImage>);

// An indexed picture whose pixels and table entries all differ; 0 dots per inch leaves the
// resolution unset.
RasterImage Sample(int width, int height, int horizontalDpi, int verticalDpi) {
  RasterImage image;
  image.Resize(width, height);
  image.ChangeBitDepth(8);
  for (int i = 0; i < 256; ++i) {
    image.SetPaletteEntry(
        i, Pixel{static_cast<std::uint8_t>(i), 7, static_cast<std::uint8_t>(255 - i), 1});
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.StorePixel(x, y,
                       Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9,
                             static_cast<std::uint8_t>(x ^ y)});
    }
  }
  image.SetResolutionDpi(horizontalDpi, verticalDpi);
  return image;
}

// Depth, size, table, resolution and every pixel alike.
void ExpectSameImage(const RasterImage& a, const RasterImage& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  ASSERT_EQ(a.BitDepth(), b.BitDepth());
  EXPECT_EQ(a.HorizontalResolution(), b.HorizontalResolution());
  EXPECT_EQ(a.VerticalResolution(), b.VerticalResolution());
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(PixelBytes(a.PaletteEntry(i)), PixelBytes(b.PaletteEntry(i)));
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      ASSERT_EQ(PixelBytes(a.PixelValue(x, y)), PixelBytes(b.PixelValue(x, y))) << x << ", " << y;
    }
  }
}

void ExpectDefaultImage(RasterImage& image) {
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(image.BitDepth(), 24);
  EXPECT_EQ(PixelBytes(image.PixelValue(0, 0)), (std::array<int, 4>{255, 255, 255, 0}));
  EXPECT_EQ(image.HorizontalResolution(), 0);
  EXPECT_FALSE(image.SetPaletteEntry(0, Pixel{}));
  // Still an image: it takes a new size and depth.
  EXPECT_TRUE(image.Resize(3, 2));
  EXPECT_TRUE(image.ChangeBitDepth(4));
}

TEST(ValueSemanticsTest, ConstCopyGivesTodaysCopyAndLeavesTheSourceUntouched) {
  for (const int dpi : {0, 72, 300}) {
    SCOPED_TRACE(dpi);
    const RasterImage source = Sample(5, 3, dpi, dpi);
    const RasterImage copy(source);
    RasterImage mutableSource = Sample(5, 3, dpi, dpi);
    RasterImage todaysCopy(mutableSource);
    ExpectSameImage(copy, todaysCopy);
    // An unset resolution is read as 3780 per metre, 96 dots per inch, and comes back as 3779.
    if (dpi == 0) {
      EXPECT_EQ(copy.HorizontalResolution(), 3779);
    }
    EXPECT_EQ(source.HorizontalResolution(), Sample(5, 3, dpi, dpi).HorizontalResolution());
    // The non-const form still sets its source's unset resolution, as it always has.
    EXPECT_EQ(mutableSource.VerticalResolution() == 3780, dpi == 0);
  }
}

TEST(ValueSemanticsTest, CopyAssignmentIsTheCopy) {
  const RasterImage source = Sample(4, 6, 150, 75);
  RasterImage target = Sample(9, 2, 0, 0);
  target.ChangeBitDepth(1);
  target = source;
  ExpectSameImage(target, RasterImage(source));
  RasterImage& same = target;
  target = same;
  ExpectSameImage(target, RasterImage(source));
}

TEST(ValueSemanticsTest, MovesTakeEverythingAndLeaveTheDefaultImage) {
  for (const int width : {1, 7}) {
    SCOPED_TRACE(width);
    const RasterImage expected = Sample(width, 1, 0, 0);
    RasterImage source = Sample(width, 1, 0, 0);
    RasterImage moved(std::move(source));
    // Moves copy nothing through dots per inch: an unset resolution stays unset.
    EXPECT_EQ(moved.HorizontalResolution(), 0);
    ExpectSameImage(moved, expected);
    ExpectDefaultImage(source);

    RasterImage target = Sample(3, 3, 200, 200);
    target = std::move(moved);
    ExpectSameImage(target, expected);
    ExpectDefaultImage(moved);
    RasterImage& self = target;
    target = std::move(self);
    ExpectSameImage(target, expected);
  }
}

TEST(ValueSemanticsTest, VectorsOfImagesGrowCopyAndMove) {
  std::vector<RasterImage> images;
  for (int i = 1; i <= 20; ++i) images.push_back(Sample(i, 2, i, i));
  const std::vector<RasterImage> copies = images;
  std::vector<RasterImage> moved = std::move(images);
  ASSERT_EQ(moved.size(), 20u);
  ASSERT_EQ(copies.size(), 20u);
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    const RasterImage expected = Sample(i, 2, i, i);
    ExpectSameImage(moved[static_cast<std::size_t>(i - 1)], expected);
    ExpectSameImage(copies[static_cast<std::size_t>(i - 1)], RasterImage(expected));
  }
}

// Each thread copies the one shared image; under ThreadSanitizer any write to it shows.
TEST(ValueSemanticsTest, ThreadsCopyOneSharedConstImage) {
  const RasterImage shared = Sample(64, 48, 0, 0);
  const RasterImage expected(shared);
  std::vector<RasterImage> copies(8);
  std::vector<std::thread> threads;
  for (RasterImage& copy : copies) {
    threads.emplace_back([&shared, &copy] {
      for (int round = 0; round < 20; ++round) copy = RasterImage(shared);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const RasterImage& copy : copies) ExpectSameImage(copy, expected);
  EXPECT_EQ(shared.HorizontalResolution(), 0);
}

}  // namespace
}  // namespace bwshade
