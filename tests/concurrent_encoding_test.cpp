// Const images encoded from several threads at once: every thread's rows and nearest indices
// must be those of a single thread. Under ThreadSanitizer any state the threads share unguarded
// would be reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "bwshade/image.h"
#include "support/test_random.h"

namespace bwshade {
namespace {

// Rows of 8-bit indices, top row first, and the nearest index of every pixel of the first row.
std::vector<std::uint8_t> EncodeAll(const RasterImage& image) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()));
  for (int y = 0; y < image.Height(); ++y) {
    if (!image.EncodeRow8(row.data(), static_cast<int>(row.size()), y)) return {};
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  for (int x = 0; x < image.Width(); ++x)
    bytes.push_back(image.NearestPaletteIndex(image.PixelAt(x, 0)));
  return bytes;
}

void PaintRandomColours(RasterImage& image, std::uint32_t seed) {
  test::Random random(seed);
  for (int x = 0; x < image.Width(); ++x) {
    for (int y = 0; y < image.Height(); ++y) {
      image.PixelAt(x, y) = Pixel{static_cast<std::uint8_t>(random.Below(256)),
                                  static_cast<std::uint8_t>(random.Below(256)),
                                  static_cast<std::uint8_t>(random.Below(256)), 0};
    }
  }
}

TEST(EncodingThreadTest, ThreadsEncodingTheSameImagesGetTheSingleThreadedBytes) {
  // Two images with different tables, so that each thread's search is rebuilt as it alternates.
  RasterImage images[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(images[i].Resize(300, 40));
    ASSERT_TRUE(images[i].ChangeBitDepth(8));
    PaintRandomColours(images[i], static_cast<std::uint32_t>(10 + i));
  }
  images[1].SetPaletteEntry(3, Pixel{1, 2, 3, 0});
  images[1].SetPaletteEntry(200, Pixel{250, 10, 90, 0});
  const RasterImage& first = images[0];
  const RasterImage& second = images[1];
  const std::vector<std::uint8_t> expected[2] = {EncodeAll(first), EncodeAll(second)};
  ASSERT_FALSE(expected[0].empty());
  ASSERT_NE(expected[0], expected[1]);

  constexpr std::size_t kThreads = 6;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < kThreads; ++w) {
    threads.emplace_back([&, w] {
      for (std::size_t round = 0; round < 4; ++round) {
        const std::size_t i = (round + w) % 2;
        if (EncodeAll(i == 0 ? first : second) != expected[i]) ++wrong[w];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t w = 0; w < kThreads; ++w) EXPECT_EQ(wrong[w], 0) << "thread " << w;
}

}  // namespace
}  // namespace bwshade
