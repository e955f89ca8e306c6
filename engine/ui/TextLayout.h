#pragma once
// Lays out UI text inside a rectangle: the font scaled to a font size, lines broken at
// '\n' and (with wrapping) between words where a line would pass the rectangle's width
// (a word longer than the width is broken between characters), and the block aligned
// horizontally per line and vertically as a whole. Units are those of the rectangle.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/FontAtlas.h"
#include "engine/scene/Fields.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"

namespace salto::ui {

enum class TextAnchor : std::uint8_t {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

struct TextLayoutSettings {
  float fontSize = 36.0f;  ///< height of a line of text (the font's line height), rect units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1.0f;  ///< multiplies the distance between baselines
};

/// One character's quad; the colour is its run's (none: the label's).
struct PlacedGlyph {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
  std::optional<Color> color;
  int line = 0;
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  std::vector<std::string> lines;  ///< the text of each line as broken (without markup)
  std::vector<float> lineWidths;   ///< without trailing spaces, rect units
  float lineHeight = 0.0f;         ///< distance between baselines, rect units
};

TextLayoutResult LayoutText(const FontAtlas& font, const std::vector<TextRun>& runs, const Rect& rect,
                            const TextLayoutSettings& settings);

}  // namespace salto::ui

namespace salto {
template <>
struct EnumNames<ui::TextAnchor> {
  static constexpr std::array<EnumEntry<ui::TextAnchor>, 9> Get() {
    using A = ui::TextAnchor;
    return {{{A::UpperLeft, "UpperLeft"}, {A::UpperCenter, "UpperCenter"}, {A::UpperRight, "UpperRight"},
             {A::MiddleLeft, "MiddleLeft"}, {A::MiddleCenter, "MiddleCenter"}, {A::MiddleRight, "MiddleRight"},
             {A::LowerLeft, "LowerLeft"}, {A::LowerCenter, "LowerCenter"}, {A::LowerRight, "LowerRight"}}};
  }
};
}  // namespace salto
