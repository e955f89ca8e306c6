// The smaller mipmap levels the GL device uploads (made on the CPU): block means, light
// averaged as light for sRGB textures, and the sizes of odd and thin textures.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gl/MipChain.h"

namespace salto {
namespace {

using Pixels = std::vector<std::uint8_t>;

TEST(MipChainTest, EachPixelIsTheMeanOfItsBlock) {
  // 2×2 → 1×1; the colour channels of a linear texture and alpha average as numbers.
  const Pixels block = {0, 77, 255, 0,  /**/ 255, 77, 255, 100,  /**/ 0, 77, 0, 200,  /**/ 255, 77, 0, 255};
  const MipLevel linear = HalveRgba8(block, 2, 2, false);
  EXPECT_EQ(linear.width, 1);
  EXPECT_EQ(linear.height, 1);
  EXPECT_EQ(linear.pixels, (Pixels{128, 77, 128, 139}));
  // sRGB: half black and half white is half the light, which sRGB stores as 188; one
  // colour throughout stays itself; alpha stays linear.
  const MipLevel srgb = HalveRgba8(block, 2, 2, true);
  EXPECT_EQ(srgb.pixels, (Pixels{188, 77, 188, 139}));
}

TEST(MipChainTest, SizesHalveDownToOnePixelAndAnOddEdgeIsLeftOut) {
  struct Case {
    int width, height;
    int nextWidth, nextHeight;
  };
  for (const Case c : {Case{1024, 512, 512, 256}, Case{3, 5, 1, 2}, Case{1, 8, 1, 4}, Case{7, 1, 3, 1}, Case{1, 1, 1, 1}}) {
    // Each pixel's red is its column, its green its row.
    Pixels pixels;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) pixels.insert(pixels.end(), {std::uint8_t(x % 256), std::uint8_t(y % 256), 0, 255});
    }
    const MipLevel next = HalveRgba8(pixels, c.width, c.height, false);
    ASSERT_EQ(next.width, c.nextWidth) << c.width << "x" << c.height;
    ASSERT_EQ(next.height, c.nextHeight) << c.width << "x" << c.height;
    ASSERT_EQ(next.pixels.size(), std::size_t(c.nextWidth * c.nextHeight * 4));
    // The last pixel averages the columns and rows 2x, 2x+1 (one, where the texture is
    // one pixel thin): the odd edge beyond does not bleed in.
    const std::uint8_t* last = &next.pixels[next.pixels.size() - 4];
    const int x = c.nextWidth - 1, y = c.nextHeight - 1;
    // The mean of 2x and 2x+1 rounds up to 2x+1.
    EXPECT_EQ(last[0], c.width == 1 ? 0 : (2 * x + 1) % 256) << c.width << "x" << c.height;
    EXPECT_EQ(last[1], c.height == 1 ? 0 : (2 * y + 1) % 256) << c.width << "x" << c.height;
    EXPECT_EQ(last[3], 255);
  }
}

}  // namespace
}  // namespace salto
