// Pixel storage of every size class: each store holds what is written to all of it and goes back
// the way it came (the sanitizer and memcheck jobs see a mismatch), and large stores start on a
// huge page where the system offers them.
#include "image/pixel_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bwshade {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(PixelStorageTest, StoresOfEverySizeHoldTheirPixels) {
  const std::size_t counts[] = {1, 1000, 2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1, 3 * kMiB + 5};
  for (const std::size_t count : counts) {
    SCOPED_TRACE(count);
    Pixel* storage = AllocatePixelStorage(count);
    ASSERT_NE(storage, nullptr);
    for (std::size_t i = 0; i < count; i += 4093) {
      storage[i] = Pixel{static_cast<std::uint8_t>(i), 1, 2, 3};
    }
    storage[count - 1] = Pixel{9, 8, 7, 6};
    int wrong = 0;
    for (std::size_t i = 0; i + 1 < count; i += 4093) {
      if (storage[i].blue != static_cast<std::uint8_t>(i) || storage[i].alpha != 3) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(storage[count - 1].red, 7);
    ReleasePixelStorage(storage, count);
  }
}

TEST(PixelStorageTest, LargeStoresStartOnAHugePage) {
#if defined(__linux__) && UINTPTR_MAX > UINT32_MAX && !defined(__SANITIZE_ADDRESS__)
  const std::size_t count = 12 * kMiB;  // 48 MiB, a 4000 x 3000 picture
  Pixel* storage = AllocatePixelStorage(count);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(storage) % (2 * kMiB), 0u);
  storage[count - 1] = Pixel{1, 2, 3, 4};
  ReleasePixelStorage(storage, count);
#else
  GTEST_SKIP() << "stores come from the ordinary allocator here";
#endif
}

TEST(PixelStorageTest, LargeStorageOfAnySizeIsWritable) {
  for (const std::size_t bytes : {std::size_t{1}, 8 * kMiB - 1, 8 * kMiB, 8 * kMiB + 3}) {
    SCOPED_TRACE(bytes);
    auto* storage = static_cast<std::uint8_t*>(AllocateLargeStorage(bytes));
    ASSERT_NE(storage, nullptr);
    storage[0] = 1;
    storage[bytes - 1] = 2;
    EXPECT_EQ(storage[0] + storage[bytes - 1], bytes == 1 ? 4 : 3);
    ReleaseLargeStorage(storage, bytes);
  }
}

}  // namespace
}  // namespace bwshade
