#pragma once
// The smaller levels of a texture's mipmap chain, made on the CPU. Asking the GL driver
// to make them costs a software renderer (a virtual display's) a shader compile per
// pixel format, about 100 ms each on the first frame; halving the pixels here costs
// under a millisecond for the game's largest texture.

#include <cstdint>
#include <span>
#include <vector>

namespace salto {

struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  ///< RGBA, 8 bits a channel, rows bottom up as given
};

/// The next level below `width`×`height` RGBA pixels: half the size (rounded down, at
/// least 1), each pixel the mean of the 2×2 block above it (a lone row or column at an
/// odd edge is left out, as GL's own halving does). With `srgb` the colour channels are
/// averaged as light (decoded, averaged, encoded again); alpha is always linear.
MipLevel HalveRgba8(std::span<const std::uint8_t> pixels, int width, int height, bool srgb);

}  // namespace salto
