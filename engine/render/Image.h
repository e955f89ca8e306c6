#pragma once
// Plain RGBA images on the CPU and PNG files (screenshots, tests).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Color.h"

namespace salto {

/// 8-bit RGBA pixels, 4 per pixel, row 0 at the top (as image files store them).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  /// Pixel (x, y) from the top-left; outside the image is a checked error.
  Color At(int x, int y) const;
};

/// Writes a PNG file; the error names the file.
Status WritePng(const std::filesystem::path& file, const Image& image);
/// Reads a PNG (or other stb_image) file as RGBA.
Result<Image> ReadPng(const std::filesystem::path& file);

}  // namespace salto
