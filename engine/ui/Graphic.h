#pragma once
// Base of the drawable UI elements (Image, Text): a colour, whether the element catches
// the pointer, and a tint that selectables (button states, a toggle's checkmark) set
// at run time on top of the colour. A graphic needs a RectTransform on its object (put
// it before the graphic); without one it is not drawn, catches nothing, and its
// creation logs a warning.

#include <vector>

#include "engine/math/Color.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/scene/Component.h"

namespace salto::ui {

class RectTransform;

/// What a graphic needs to make its quads.
struct GraphicDrawContext {
  float alpha = 1.0f;  ///< the canvas groups' alpha above the graphic
};

class Graphic : public Component {
  SALTO_COMPONENT(Graphic)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The colour set in data or code (sRGB, alpha included).
  const Color& GetColor() const { return _color; }
  void SetColor(const Color& color) { _color = color; }
  /// Whether the element catches the pointer (blocking what lies below it).
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool catches) { _raycastTarget = catches; }
  /// Run-time multiplier on the colour (white: none); not saved in files.
  const Color& Tint() const { return _tint; }
  void SetTint(const Color& tint) { _tint = tint; }
  /// Colour × tint, with `alpha` (the groups') applied.
  Color DrawColor(float alpha) const;

  /// The RectTransform on the graphic's object, or nullptr.
  RectTransform* GetRectTransform() const;
  /// True when a point in window pixels hits this graphic.
  virtual bool HitTest(const Vec2& screen) const;
  /// Appends the quads that draw the graphic (window pixels).
  virtual void BuildQuads(const GraphicDrawContext& context, std::vector<ScreenQuad>& out) const = 0;

  void OnCreate() override;

 protected:
  Color _color = Color::White();
  bool _raycastTarget = true;
  Color _tint = Color::White();
};

}  // namespace salto::ui
