/*
 * Loads a TrueType font, bakes its characters 32 to 255 into one texture and lays out text as
 * textured quads. Load checks the file and computes the line metrics, but no glyphs. Baking waits
 * until GetTexture, Layout or LineWidths first needs it, and reads the file again, so the file
 * must still be there then. It is tried once per atlas; after a failure the glyph table stays
 * empty and layout yields no quads.
 */
#include "engine/render/FontAtlas.h"

#include <stb/stb_truetype.h>

#include <fstream>
#include <optional>

#include "engine/core/Log.h"

namespace salto {
namespace {

// Glyphs are indexed by code point minus kFirst, so 'A' (65) is entry 33.
constexpr int kFirst = 32;
constexpr int kCount = 224;  // 32…255
/// A TrueType file's header: its version and the size of its table directory.
constexpr std::size_t kFontHeaderBytes = 12;

/// The next code point of UTF-8 text; malformed bytes read as '?'.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
  // At least one byte is consumed on each call, which lets the callers' loops end. The index must
  // be below the text's size on entry.
  const auto c = static_cast<unsigned char>(text[i++]);
  if (c < 0x80) return c;
  int extra = 0;
  std::uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    // The lead byte gives the count of following bytes and the top bits. For C3 A9, 0xC3 leaves 3,
    // and 3 * 64 + 0x29 = 233.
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
    // The byte that breaks the sequence is not consumed and is read next as a start of its own: C3
    // 41 gives '?' and then 'A'.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

/// The bytes of a font file; nothing when it cannot be opened.
std::optional<std::vector<unsigned char>> ReadFontFile(const std::filesystem::path& file) {
  // Opening at the end makes tellg return the file's size; the read then has to seek back to the
  // start.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  // An empty file comes back as an empty vector, not as nothing, so callers check the size
  // themselves.
  return bytes;
}

}  // namespace

const std::filesystem::path& FontAtlas::DefaultFontFile() {
  static const std::filesystem::path file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return file;
}

Result<std::shared_ptr<FontAtlas>> FontAtlas::Load(const std::filesystem::path& file, float pixelHeight) {
  const std::optional<std::vector<unsigned char>> read = ReadFontFile(file);
  if (!read) return Error{file.string(), "", "the font file cannot be opened"};
  const std::vector<unsigned char>& data = *read;
  stbtt_fontinfo info;
  // The font reader trusts the file's header: one too short to hold it, or of another
  // kind, is refused before the reader walks its table directory.
  const int offset = data.size() >= kFontHeaderBytes ? stbtt_GetFontOffsetForIndex(data.data(), 0) : -1;
  // A negative offset short-circuits the test, so the reader is not started on refused data.
  if (offset < 0 || stbtt_InitFont(&info, data.data(), offset) == 0) {
    return Error{file.string(), "", "not a TrueType font"};
  }
  // The font info points into the bytes read above, and both end with this function; the atlas
  // keeps just the path and numbers.
  auto atlas = std::make_shared<FontAtlas>();
  atlas->_file = file;
  atlas->_pixelHeight = pixelHeight;
  atlas->_atlasWidth = 1024;
  atlas->_atlasHeight = 512;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  atlas->_ascent = static_cast<float>(ascent) * scale;
  // Descent is normally negative, so subtracting it adds height. Ascent 1900, descent -500, gap 0
  // at 48 pixels give a scale of 48 / 2400 = 0.02, an ascent of 38 and a line height of 48.
  atlas->_lineHeight = static_cast<float>(ascent - descent + gap) * scale;
  return atlas;
}

void FontAtlas::Bake() const {
  if (_baked) return;
  // Set before the work, so a failure is logged once instead of on every text call.
  _baked = true;
  const std::optional<std::vector<unsigned char>> data = ReadFontFile(_file);
  if (!data || data->empty()) {
    LogError("text cannot be drawn: {}: the font file cannot be read any more", _file.string());
    return;
  }
  const auto w = static_cast<std::size_t>(_atlasWidth), h = static_cast<std::size_t>(_atlasHeight);
  std::vector<unsigned char> coverage(w * h);
  std::vector<stbtt_bakedchar> baked(kCount);
  const int rows = stbtt_BakeFontBitmap(data->data(), 0, _pixelHeight, coverage.data(), _atlasWidth, _atlasHeight,
                                        kFirst, kCount, baked.data());
  // A negative result means the bake did not complete; returning before the table is filled keeps
  // a partial set out of use.
  if (rows <= 0) {
    LogError("text cannot be drawn: {}: {}", _file.string(),
             rows == 0 ? "the font has no glyphs to bake" : "the glyphs do not fit the atlas");
    return;
  }
  _glyphs.reserve(baked.size());
  for (const stbtt_bakedchar& b : baked) {
    _glyphs.push_back({static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                       static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance});
  }
  // White with the coverage in alpha, in one pass; the texture's rows run from the
  // bottom up, the baked bitmap's from the top down.
  std::vector<std::uint8_t> pixels(w * h * 4, 255);
  for (std::size_t y = 0; y < h; ++y) {
    const unsigned char* from = coverage.data() + y * w;
    // Baked row 0 goes to texture row 511 of 512. Only every fourth byte is written below, so the
    // colour stays white.
    std::uint8_t* to = pixels.data() + (h - 1 - y) * w * 4;
    for (std::size_t x = 0; x < w; ++x) to[x * 4 + 3] = from[x];
  }
  _texture = std::make_shared<Texture>(_atlasWidth, _atlasHeight, std::move(pixels));
  _texture->SetSrgb(false);
  _texture->SetWrap(TextureWrap::Clamp);
  _texture->SetAssetPath("font:" + _file.filename().string());
}

const std::shared_ptr<Texture>& FontAtlas::GetTexture() const {
  Bake();
  return _texture;
}

FontAtlas* FontAtlas::Default() {
  static std::shared_ptr<FontAtlas> atlas;
  // Remembers the attempt, not its success: a failed load is logged once, and later calls return
  // nullptr.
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
  // The static pointer keeps ownership; callers must not delete the atlas.
  return atlas.get();
}

std::vector<GlyphQuad> FontAtlas::Layout(std::string_view text) const {
  Bake();
  std::vector<GlyphQuad> quads;
  if (_glyphs.empty()) return quads;
  float penX = 0.0f;
  int line = 0;
  const float w = static_cast<float>(_atlasWidth), h = static_cast<float>(_atlasHeight);
  // There is no increment because NextCodePoint moves the index.
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = NextCodePoint(text, i);
    // Newline lies below kFirst, so it has to be handled before the range test turns it into '?'.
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
    // Glyph offsets count downwards from the baseline while the layout's y goes up, hence the
    // negation. An offset of -30 with a height of 30 spans 0 to 30 above the baseline.
    q.min = Vec2(penX + g.xoff, baseline - (g.yoff + (g.y1 - g.y0)));
    q.max = Vec2(penX + g.xoff + (g.x1 - g.x0), baseline - g.yoff);
    // The v axis is flipped to match the flipped rows: y0 = 0 and y1 = 64 of 512 give v from 0.875
    // to 1.
    q.uvMin = Vec2(g.x0 / w, 1.0f - g.y1 / h);
    q.uvMax = Vec2(g.x1 / w, 1.0f - g.y0 / h);
    // A glyph without width, such as a space, gets no quad, but the pen still advances.
    if (g.x1 > g.x0) quads.push_back(q);
    penX += g.xadvance;
  }
  return quads;
}

std::vector<float> FontAtlas::LineWidths(std::string_view text) const {
  Bake();
  // Starts with one line, so empty text gives a single width of 0 and "ab\n" gives two entries.
  // Entries match the line numbers of Layout.
  std::vector<float> widths{0.0f};
  if (_glyphs.empty()) return widths;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') {
      widths.push_back(0.0f);
      continue;
    }
    if (cp < static_cast<std::uint32_t>(kFirst) || cp >= static_cast<std::uint32_t>(kFirst + kCount)) cp = '?';
    // Sums the pen advances, so a trailing space counts towards the width.
    widths.back() += _glyphs[cp - kFirst].xadvance;
  }
  return widths;
}

}  // namespace salto
