/*
 * Creates RGBA textures from a fill colour, raw bytes, an image file or drawing code, and edits
 * their pixels in CPU memory. SetPixel and FillRect store colours through ToByte and raise the
 * version, which marks an uploaded copy as out of date. FillCircle blends through GetPixel and
 * SetPixel, while FillRect overwrites bytes directly, alpha included.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Text.h"

namespace salto {
namespace {
// Clamping comes first, so 1.7 stores 255 and -0.2 stores 0 instead of wrapping; 0.5 gives 127.5,
// which rounds up to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Texture::Texture(int width, int height, Color fill) : _width(width), _height(height) {
  SALTO_ASSERT(width >= 1 && height >= 1, "a texture needs at least one pixel");
  // Widened before multiplying, because the byte count of a large texture can exceed int: 32768 by
  // 32768 pixels need 4294967296 bytes.
  _pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  FillRect(0, 0, width, height, fill);
}

Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels)
    : _width(width), _height(height), _pixels(std::move(pixels)) {
  SALTO_ASSERT(width >= 1 && height >= 1, "a texture needs at least one pixel");
  // A 2 by 3 texture must come with exactly 24 bytes; the pixel methods index by width and height
  // and rely on this.
  SALTO_ASSERT(_pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
               "a texture's pixels are 4 bytes each");
}

const AssetType& Texture::StaticAssetType() {
  static const AssetType type{
      "Texture", [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<std::shared_ptr<Texture>> texture = LoadFile(file, assetPath);
        if (!texture) return texture.GetError();
        return std::shared_ptr<Asset>(texture.Value());
      }};
  return type;
}

Result<std::shared_ptr<Texture>> Texture::LoadFile(const std::filesystem::path& file, const std::string& displayName) {
  if (const std::optional<std::string> why = NotARegularFile(file)) return Error{displayName, "", "the image file " + *why};
  int w = 0, h = 0, channels = 0;
  // This is a global stb setting, so it stays on for later loads too.
  stbi_set_flip_vertically_on_load(1);  // rows from the bottom up, as GL samples them
  // The final 4 asks stb for RGBA whatever the file holds, so the copy below can count 4 bytes a
  // pixel; channels receives the file's own count.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (data == nullptr) {
    return Error{displayName, "", std::string("not a readable image: ") + stbi_failure_reason()};
  }
  auto texture = std::make_shared<Texture>(w, h);
  std::copy(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, texture->_pixels.begin());
  stbi_image_free(data);
  return texture;
}

const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white = std::make_shared<Texture>(1, 1, Color::White());
  return white;
}

std::shared_ptr<Texture> Texture::SoftDot(int size) {
  // The colour is white even where alpha is 0, so linear filtering at the rim blends in no dark
  // fringe.
  auto dot = std::make_shared<Texture>(size, size, Color{1, 1, 1, 0});
  const float c = 0.5f * static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - c) / c;
      const float dy = (static_cast<float>(y) + 0.5f - c) / c;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
      // Smoothstep of the distance to the rim: halfway out a is 0.5 and alpha 0.5; three quarters
      // out a is 0.25 and alpha about 0.16, so the dot fades without a visible edge.
      dot->SetPixel(x, y, {1, 1, 1, a * a * (3.0f - 2.0f * a)});
    }
  }
  // With repeat, filtering at one border would sample the opposite one.
  dot->SetWrap(TextureWrap::Clamp);
  return dot;
}

Color Texture::GetPixel(int x, int y) const {
  SALTO_ASSERT(x >= 0 && y >= 0 && x < _width && y < _height, "texture pixel out of range");
  // Rows are stored one after another: in a texture 8 wide, pixel (3, 2) starts at byte (2 * 8 +
  // 3) * 4 = 76.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
  return Color::FromBytes(_pixels[i], _pixels[i + 1], _pixels[i + 2], _pixels[i + 3]);
}

void Texture::SetPixel(int x, int y, const Color& color) {
  SALTO_ASSERT(x >= 0 && y >= 0 && x < _width && y < _height, "texture pixel out of range");
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4;
  _pixels[i] = ToByte(color.r);
  _pixels[i + 1] = ToByte(color.g);
  _pixels[i + 2] = ToByte(color.b);
  _pixels[i + 3] = ToByte(color.a);
  ++_version;
}

void Texture::FillRect(int x, int y, int width, int height, const Color& color) {
  // Clips to half-open ranges: x = -2 with width 5 fills columns 0 to 2.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, _width), y1 = std::min(y + height, _height);
  // Nothing left after clipping, or a size of zero or less, returns before the version changes, so
  // no upload is caused.
  if (x0 >= x1 || y0 >= y1) return;
  // The colour's bytes once, then copied along each row.
  const std::uint8_t bytes[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
  for (int py = y0; py < y1; ++py) {
    auto row = _pixels.begin() + static_cast<std::ptrdiff_t>(
                                     (static_cast<std::size_t>(py) * static_cast<std::size_t>(_width) + x0) * 4);
    for (int px = x0; px < x1; ++px, row += 4) std::copy(bytes, bytes + 4, row);
  }
  ++_version;
}

void Texture::FillCircle(float cx, float cy, float r, const Color& color) {
  // The box is widened by a pixel for the soft edge and clamped to the texture, which keeps
  // GetPixel and SetPixel within their asserted range.
  const int x0 = std::max(static_cast<int>(std::floor(cx - r - 1)), 0);
  const int x1 = std::min(static_cast<int>(std::ceil(cx + r + 1)), _width - 1);
  const int y0 = std::max(static_cast<int>(std::floor(cy - r - 1)), 0);
  const int y1 = std::min(static_cast<int>(std::ceil(cy + r + 1)), _height - 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Coverage by distance from the pixel's centre: for r = 5 it is full up to 4.5, half at 5
      // and gone at 5.5.
      const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      const Color under = GetPixel(x, y);
      const float a = color.a * cover;
      // Source-over blending with straight alpha: 0.5 over 0.5 gives 0.75, and the new colour
      // weighs 0.5 / 0.75, two thirds. When both alphas are 0, mix returns 0 instead of dividing
      // by zero.
      const float outA = a + under.a * (1.0f - a);
      auto mix = [&](float top, float bottom) {
        return outA > 0.0f ? (top * a + bottom * under.a * (1.0f - a)) / outA : 0.0f;
      };
      SetPixel(x, y, {mix(color.r, under.r), mix(color.g, under.g), mix(color.b, under.b), outA});
    }
  }
}

}  // namespace salto
