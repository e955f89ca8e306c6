/*
 * Halves an RGBA image one level at a time by averaging 2×2 blocks. Colour marked as sRGB goes
 * through a decode table, is averaged as light and returns through an encode table; other channels
 * are averaged as bytes. The tables are built on first use and shared by later calls.
 */
#include "engine/render/gl/MipChain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace salto {
namespace {

/// sRGB byte → linear light.
const std::array<float, 256>& DecodeTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const float c = static_cast<float>(i) / 255.0f;
      t[static_cast<std::size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return t;
  }();
  return table;
}

/// Linear light (0…1, in steps of 1/kEncodeSteps) → sRGB byte.
constexpr int kEncodeSteps = 1 << 14;
const std::vector<std::uint8_t>& EncodeTable() {
  static const std::vector<std::uint8_t> table = [] {
    std::vector<std::uint8_t> t(kEncodeSteps + 1);
    for (int i = 0; i <= kEncodeSteps; ++i) {
      const float l = static_cast<float>(i) / kEncodeSteps;
      const float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
      t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(c * 255.0f + 0.5f, 0.0f, 255.0f));
    }
    return t;
  }();
  return table;
}

}  // namespace

// Needs width and height of at least 1 and width * height * 4 bytes. A 1×1 image yields 1×1 again,
// so the caller has to end the chain itself.
MipLevel HalveRgba8(std::span<const std::uint8_t> pixels, int width, int height, bool srgb) {
  MipLevel next;
  next.width = std::max(1, width / 2);
  next.height = std::max(1, height / 2);
  next.pixels.resize(static_cast<std::size_t>(next.width) * static_cast<std::size_t>(next.height) * 4);
  const std::array<float, 256>& decode = DecodeTable();
  const std::vector<std::uint8_t>& encode = srgb ? EncodeTable() : std::vector<std::uint8_t>{};
  const auto at = [&](int x, int y) {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  };
  std::uint8_t* out = next.pixels.data();
  for (int y = 0; y < next.height; ++y) {
    // The clamp matters for an image one row high: y0 and y1 are then both 0 and the row counts
    // twice.
    const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (int x = 0; x < next.width; ++x) {
      const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const std::uint8_t* block[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
      for (int c = 0; c < 4; ++c) {
        if (srgb && c < 3) {
          float sum = 0.0f;
          for (const std::uint8_t* p : block) sum += decode[p[c]];
          // Two black and two white texels average to 0.5, index 8192, which encodes to 188 rather
          // than 128. Full white reaches index 16384, hence the table's extra entry.
          out[c] = encode[static_cast<std::size_t>(sum * 0.25f * kEncodeSteps + 0.5f)];
        } else {
          int sum = 0;
          for (const std::uint8_t* p : block) sum += p[c];
          // Adding 2 rounds to nearest: 0, 0, 1, 1 gives 1.
          out[c] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
      }
      out += 4;
    }
  }
  return next;
}

}  // namespace salto
