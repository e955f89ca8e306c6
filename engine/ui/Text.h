#pragma once
// A UI text label: UTF-8 text (Latin-1 characters; others show '?') in a font at a
// size, coloured, aligned and wrapped inside its rectangle, with colour markup
// (<color=#RRGGBB>…</color>, see RichText.h). A run's colour replaces the label's red,
// green and blue; its alpha multiplies the label's. Labels do not catch the pointer
// unless `_raycastTarget` is set, so a tap on a button's caption reaches the button.

#include <memory>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace salto::ui {

class Text final : public Graphic {
  SALTO_COMPONENT(Text)

 public:
  Text() { _raycastTarget = false; }
  static void Reflect(FieldBuilder<Component>& f);

  const std::string& GetText() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  /// Height of a line of text in canvas units.
  float FontSize() const { return _fontSize; }
  void SetFontSize(float size) { _fontSize = size; }
  TextAnchor Alignment() const { return _alignment; }
  void SetAlignment(TextAnchor alignment) { _alignment = alignment; }
  bool Wrap() const { return _wrap; }
  void SetWrap(bool wrap) { _wrap = wrap; }
  bool RichText() const { return _richText; }
  void SetRichText(bool richText) { _richText = richText; }
  float LineSpacing() const { return _lineSpacing; }
  void SetLineSpacing(float spacing) { _lineSpacing = spacing; }
  /// The font asset, or null for the default (DejaVu Sans).
  const std::shared_ptr<Font>& GetFont() const { return _font; }
  void SetFont(std::shared_ptr<Font> font) { _font = std::move(font); }
  /// The atlas the label draws with: its font's, else the default; nullptr when even
  /// the default font is missing (nothing is drawn then).
  const FontAtlas* Atlas() const;

  /// The label laid out in its rectangle (local space, canvas units).
  TextLayoutResult Layout() const;
  void BuildQuads(const GraphicDrawContext& context, std::vector<ScreenQuad>& out) const override;

 private:
  std::string _text;
  std::shared_ptr<Font> _font;
  float _fontSize = 36.0f;
  TextAnchor _alignment = TextAnchor::UpperLeft;
  bool _wrap = true;
  bool _richText = true;
  float _lineSpacing = 1.0f;
};

}  // namespace salto::ui
