#pragma once
// A 2D texture: 8-bit RGBA pixels on the CPU, rows from the bottom up (the way OpenGL
// samples them), uploaded by the device on first use. Textures come from PNG files
// (assets/textures/*.png) or are drawn by code (the outfit icons, particle dots).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/render/GpuResource.h"
#include "engine/scene/Asset.h"

namespace salto {

enum class TextureFilter : std::uint8_t { Linear, Nearest };
enum class TextureWrap : std::uint8_t { Repeat, Clamp };

class Texture final : public Asset {
 public:
  /// A width×height texture filled with `fill`. Sizes must be at least 1.
  Texture(int width, int height, Color fill = Color::Clear());
  /// A width×height texture of the given RGBA bytes (4 per pixel, row 0 at the bottom).
  Texture(int width, int height, std::vector<std::uint8_t> pixels);

  /// Loads PNG (and other stb_image formats) files.
  static const AssetType& StaticAssetType();
  /// Reads an image file; errors name the file.
  static Result<std::shared_ptr<Texture>> LoadFile(const std::filesystem::path& file, const std::string& displayName);

  /// A shared 1×1 white texture (what untextured materials sample).
  static const std::shared_ptr<Texture>& White();
  /// A round dot whose alpha falls off smoothly to the edge (particles, glows).
  static std::shared_ptr<Texture> SoftDot(int size = 64);

  int Width() const { return _width; }
  int Height() const { return _height; }
  /// RGBA bytes, 4 per pixel, row 0 at the bottom.
  const std::vector<std::uint8_t>& Pixels() const { return _pixels; }
  std::vector<std::uint8_t>& MutablePixels() { return _pixels; }

  /// Pixel (x, y) from the bottom-left; outside the texture is a checked error.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& color);
  /// Fills a rectangle (clipped to the texture).
  void FillRect(int x, int y, int width, int height, const Color& color);
  /// Fills a disc of radius r around (cx, cy) with a one-pixel soft edge.
  void FillCircle(float cx, float cy, float r, const Color& color);

  /// True (the default) when the pixels are sRGB colours; false for data such as masks.
  bool IsSrgb() const { return _srgb; }
  void SetSrgb(bool srgb) {
    _srgb = srgb;
    MarkChanged();
  }
  TextureFilter Filter() const { return _filter; }
  void SetFilter(TextureFilter filter) {
    _filter = filter;
    MarkChanged();
  }
  TextureWrap Wrap() const { return _wrap; }
  void SetWrap(TextureWrap wrap) {
    _wrap = wrap;
    MarkChanged();
  }

  /// Call after changing pixels through MutablePixels: the device uploads them again.
  void MarkChanged() { ++_version; }
  std::uint64_t Version() const { return _version; }
  GpuSlot& Gpu() const { return _gpu; }

 private:
  int _width;
  int _height;
  std::vector<std::uint8_t> _pixels;
  bool _srgb = true;
  TextureFilter _filter = TextureFilter::Linear;
  TextureWrap _wrap = TextureWrap::Repeat;
  std::uint64_t _version = 1;
  mutable GpuSlot _gpu;
};

}  // namespace salto
