/*
 * Smoke test that a default-constructed image is one pixel wide.
 */
#include <gtest/gtest.h>
#include "bwshade/image.h"
TEST(Smoke, Builds) { bwshade::RasterImage image; EXPECT_EQ(image.Width(), 1); }
