#pragma once
// A screen-space canvas: the root of a tree of UI elements drawn over the 3D scene.
//
// Canvas units: the canvas is laid out in units of a reference resolution (portrait
// 1080 × 1920 by default) and scaled to the window. With ScaleWithScreenSize the scale
// blends, on a log scale, between fitting the width (matchWidthOrHeight 0) and fitting
// the height (1): scale = 2^lerp(log2(W / refW), log2(H / refH), match). The canvas's
// size in canvas units is the window size divided by the scale.
//
// The canvas places its own Transform so that its world space is window pixels:
// origin at the window's bottom-left corner, one canvas unit = ScaleFactor() pixels.
// Children (with RectTransforms) are placed inside the canvas's rectangle.
//
// Drawing: every root canvas (one with no canvas above it) is drawn after the 3D scene
// by the UI's overlay drawer, in SortingOrder (lower first; equal orders in the order
// the canvases became active). Inside a canvas, elements are drawn depth first in
// sibling order: a parent before its children, later siblings on top of earlier ones.
// A canvas nested in another is drawn as part of the outer one. Headless, layout and
// pointer events work the same; nothing is drawn.

#include <cstdint>
#include <vector>

#include "engine/render/GraphicsDevice.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace salto::ui {

class Graphic;

enum class CanvasScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };

/// One drawable element of a canvas as the traversal finds it.
struct UiElement {
  Graphic* graphic = nullptr;
  float alpha = 1.0f;          ///< product of the canvas groups above (and on) it
  bool blocksRaycasts = true;  ///< false when a canvas group above lets the pointer through
  bool interactable = true;    ///< false when a canvas group above is not interactable
};

class Canvas final : public Component {
  SALTO_COMPONENT(Canvas)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Window pixels per canvas unit for a screen of `width` × `height` window pixels.
  static float ComputeScale(CanvasScaleMode mode, float scaleFactor, const Vec2& referenceResolution, float match,
                            int width, int height);
  /// Window pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  /// The canvas's size in canvas units for the current screen.
  Vec2 Size() const;
  /// The canvas rectangle in its own local space: (0, 0) to Size().
  Rect GetRect() const { return {Vec2(0.0f), Size()}; }

  CanvasScaleMode ScaleMode() const { return _scaleMode; }
  void SetScaleMode(CanvasScaleMode mode) { _scaleMode = mode; }
  /// The constant scale used by ConstantPixelSize.
  void SetConstantScale(float scale) { _scaleFactor = scale; }
  Vec2 ReferenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(const Vec2& resolution) { _referenceResolution = resolution; }
  float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
  /// 0 fits the width, 1 the height (clamped to 0…1).
  void SetMatchWidthOrHeight(float match);
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }

  /// True when no canvas sits above this one (it is drawn and hit on its own).
  bool IsRootCanvas() const;
  /// Places the canvas's transform for the current screen (world = window pixels).
  void UpdateLayout() const;
  /// The canvas's active graphics in draw order, with their groups' alpha and flags;
  /// lays every element out on the way.
  void CollectElements(std::vector<UiElement>& out) const;
  /// The screen quads that draw this canvas, in order (window pixels).
  void BuildQuads(std::vector<ScreenQuad>& out) const;

  void OnCreate() override;
  void OnActivate() override;
  void OnStart() override;
  void OnDeactivate() override;

 private:
  CanvasScaleMode _scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  float _scaleFactor = 1.0f;
  Vec2 _referenceResolution{1080.0f, 1920.0f};
  float _matchWidthOrHeight = 0.0f;
  int _sortingOrder = 0;
};

}  // namespace salto::ui

namespace salto {
template <>
struct EnumNames<ui::CanvasScaleMode> {
  static constexpr std::array<EnumEntry<ui::CanvasScaleMode>, 2> Get() {
    return {{{ui::CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
             {ui::CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}}};
  }
};
}  // namespace salto
