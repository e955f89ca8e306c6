#pragma once
// A font baked into a texture (Latin-1: codes 32…255) and the layout of text in it.
// Shared by world text and by the screen UI. Layout units are the atlas's pixels with
// y up: the pen starts at (0, 0) on the first line's baseline and lines go down.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace salto {

/// One laid-out character: where its quad goes and which part of the atlas it shows.
struct GlyphQuad {
  Vec2 min{0.0f};    ///< bottom-left, layout units
  Vec2 max{0.0f};    ///< top-right
  Vec2 uvMin{0.0f};  ///< atlas texture coordinates at min
  Vec2 uvMax{0.0f};
  int line = 0;  ///< which line the character is on
};

class FontAtlas {
 public:
  /// Reads a TrueType font file for baking at `pixelHeight` (the height of a line of
  /// text). The glyphs are baked on first use (a layout or the texture), so a run that
  /// draws no text (headless) never pays for it; a font whose glyphs then do not bake is
  /// reported once in the log and lays out as no text.
  static Result<std::shared_ptr<FontAtlas>> Load(const std::filesystem::path& file, float pixelHeight);
  /// DejaVu Sans from the system fonts at 48 px, baked on first use; nullptr (reported
  /// once in the log) when the font file is missing.
  static FontAtlas* Default();
  /// Where the default font is looked for.
  static const std::filesystem::path& DefaultFontFile();

  /// The atlas: white with the glyphs' coverage in alpha (not sRGB); baked on first use
  /// (nullptr if the glyphs do not bake).
  const std::shared_ptr<Texture>& GetTexture() const;
  float PixelHeight() const { return _pixelHeight; }
  /// Distance from one baseline to the next, layout units.
  float LineHeight() const { return _lineHeight; }
  float Ascent() const { return _ascent; }

  /// Lays out UTF-8 text ('\n' starts a new line; characters outside Latin-1 show '?').
  std::vector<GlyphQuad> Layout(std::string_view text) const;
  /// Width of each line of the text, layout units.
  std::vector<float> LineWidths(std::string_view text) const;

 private:
  struct Baked {
    float x0, y0, x1, y1;  // atlas pixels (rows from the top, as baked)
    float xoff, yoff, xadvance;
  };
  /// Bakes the glyphs and fills the texture, once.
  void Bake() const;

  std::filesystem::path _file;
  mutable bool _baked = false;
  mutable std::shared_ptr<Texture> _texture;
  mutable std::vector<Baked> _glyphs;  // codes 32…255; empty until baked (or when baking failed)
  float _pixelHeight = 48.0f;
  float _lineHeight = 48.0f;
  float _ascent = 38.0f;
  int _atlasWidth = 1;
  int _atlasHeight = 1;
};

}  // namespace salto
