/*
 * Lays out a label's string inside its rectangle and turns each placed glyph into screen quads.
 * The string is split into colour runs, or kept as a single run when rich text is off. The layout
 * is made afresh on each call, so setters need not invalidate anything.
 */
#include "engine/ui/Text.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/QuadBuilder.h"
#include "engine/ui/RectTransform.h"

namespace salto::ui {

void Text::Reflect(FieldBuilder<Component>& f) {
  Graphic::Reflect(f);
  f.Add("_text", &Text::_text, MaxCount{kMaxTextBytes});
  f.Add("_font", &Text::_font);
  f.Add("_fontSize", &Text::_fontSize);
  f.Add("_alignment", &Text::_alignment);
  f.Add("_wrap", &Text::_wrap);
  f.Add("_richText", &Text::_richText);
  f.Add("_lineSpacing", &Text::_lineSpacing);
}

const FontAtlas* Text::Atlas() const { return _font ? &_font->Atlas() : FontAtlas::Default(); }

TextLayoutResult Text::Layout() const {
  const FontAtlas* atlas = Atlas();
  const RectTransform* rt = GetRectTransform();
  if (atlas == nullptr || rt == nullptr) return {};
  std::vector<TextRun> runs = _richText ? ParseRichText(_text) : std::vector<TextRun>{{_text, std::nullopt}};
  return LayoutText(*atlas, runs, rt->GetRect(), {_fontSize, _alignment, _wrap, _lineSpacing});
}

void Text::BuildQuads(const GraphicDrawContext& context, std::vector<ScreenQuad>& out) const {
  if (_text.empty()) return;
  const FontAtlas* atlas = Atlas();
  if (atlas == nullptr) return;
  const TextLayoutResult layout = Layout();
  const Color base = DrawColor(context.alpha);
  const Mat4& toScreen = GetTransform().LocalToWorld();
  // AppendToScreen takes one colour per call, so glyphs go through singly; the one-element vector
  // is reused to save an allocation for each.
  std::vector<LocalQuad> one(1);
  for (const PlacedGlyph& g : layout.glyphs) {
    Color color = base;
    // A coloured run ignores the label's own red, green and blue but still takes the tint. Alphas
    // multiply: a run at 0.5 over a base of 0.8 is drawn at 0.4.
    if (g.color) color = {g.color->r * _tint.r, g.color->g * _tint.g, g.color->b * _tint.b, g.color->a * base.a};
    one[0] = {g.min, g.max, g.uvMin, g.uvMax};
    quads::AppendToScreen(one, toScreen, color, atlas->GetTexture().get(), out);
  }
}

}  // namespace salto::ui
