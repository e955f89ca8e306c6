#include "engine/render/FontAtlas.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace salto {
namespace {

constexpr int kFirst = 32;
constexpr int kCount = 224;  // 32…255

/// The next code point of UTF-8 text; malformed bytes read as '?'.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto c = static_cast<unsigned char>(text[i++]);
  if (c < 0x80) return c;
  int extra = 0;
  std::uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return '?';
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

const std::filesystem::path& FontAtlas::DefaultFontFile() {
  static const std::filesystem::path file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return file;
}

Result<std::shared_ptr<FontAtlas>> FontAtlas::Load(const std::filesystem::path& file, float pixelHeight) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{file.string(), "", "the font file cannot be opened"};
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data.empty() || stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
    return Error{file.string(), "", "not a TrueType font"};
  }
  auto atlas = std::make_shared<FontAtlas>();
  atlas->_pixelHeight = pixelHeight;
  atlas->_atlasWidth = 1024;
  atlas->_atlasHeight = 512;
  std::vector<unsigned char> coverage(static_cast<std::size_t>(atlas->_atlasWidth * atlas->_atlasHeight));
  std::vector<stbtt_bakedchar> baked(kCount);
  const int rows = stbtt_BakeFontBitmap(data.data(), 0, pixelHeight, coverage.data(), atlas->_atlasWidth,
                                        atlas->_atlasHeight, kFirst, kCount, baked.data());
  if (rows == 0) return Error{file.string(), "", "the font has no glyphs to bake"};
  if (rows < 0) return Error{file.string(), "", "the glyphs do not fit the atlas"};
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  atlas->_ascent = static_cast<float>(ascent) * scale;
  atlas->_lineHeight = static_cast<float>(ascent - descent + gap) * scale;
  for (const stbtt_bakedchar& b : baked) {
    atlas->_glyphs.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                              static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance});
  }
  // The texture's rows run from the bottom up; the baked bitmap's from the top down.
  atlas->_texture = std::make_shared<Texture>(atlas->_atlasWidth, atlas->_atlasHeight, Color{1, 1, 1, 0});
  auto& pixels = atlas->_texture->MutablePixels();
  for (int y = 0; y < atlas->_atlasHeight; ++y) {
    for (int x = 0; x < atlas->_atlasWidth; ++x) {
      const std::size_t dst = (static_cast<std::size_t>(atlas->_atlasHeight - 1 - y) * atlas->_atlasWidth + x) * 4;
      pixels[dst + 3] = coverage[static_cast<std::size_t>(y * atlas->_atlasWidth + x)];
    }
  }
  atlas->_texture->SetSrgb(false);
  atlas->_texture->SetWrap(TextureWrap::Clamp);
  atlas->_texture->SetAssetPath("font:" + file.filename().string());
  return atlas;
}

FontAtlas* FontAtlas::Default() {
  static std::shared_ptr<FontAtlas> atlas;
  static bool tried = false;
  if (!tried) {
    tried = true;
    Result<std::shared_ptr<FontAtlas>> loaded = Load(DefaultFontFile(), 48.0f);
    if (loaded) {
      atlas = loaded.Value();
    } else {
      LogError("text cannot be drawn: {}", loaded.GetError().ToString());
    }
  }
  return atlas.get();
}

std::vector<GlyphQuad> FontAtlas::Layout(std::string_view text) const {
  std::vector<GlyphQuad> quads;
  float penX = 0.0f;
  int line = 0;
  const float w = static_cast<float>(_atlasWidth), h = static_cast<float>(_atlasHeight);
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') {
      penX = 0.0f;
      ++line;
      continue;
    }
    if (cp < static_cast<std::uint32_t>(kFirst) || cp >= static_cast<std::uint32_t>(kFirst + kCount)) cp = '?';
    const Baked& g = _glyphs[cp - kFirst];
    const float baseline = -static_cast<float>(line) * _lineHeight;
    GlyphQuad q;
    q.line = line;
    q.min = Vec2(penX + g.xoff, baseline - (g.yoff + (g.y1 - g.y0)));
    q.max = Vec2(penX + g.xoff + (g.x1 - g.x0), baseline - g.yoff);
    q.uvMin = Vec2(g.x0 / w, 1.0f - g.y1 / h);
    q.uvMax = Vec2(g.x1 / w, 1.0f - g.y0 / h);
    if (g.x1 > g.x0) quads.push_back(q);
    penX += g.xadvance;
  }
  return quads;
}

std::vector<float> FontAtlas::LineWidths(std::string_view text) const {
  std::vector<float> widths{0.0f};
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') {
      widths.push_back(0.0f);
      continue;
    }
    if (cp < static_cast<std::uint32_t>(kFirst) || cp >= static_cast<std::uint32_t>(kFirst + kCount)) cp = '?';
    widths.back() += _glyphs[cp - kFirst].xadvance;
  }
  return widths;
}

}  // namespace salto
