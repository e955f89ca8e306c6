#pragma once
// The placement of a UI element inside its parent's rectangle. Every UI object has one
// next to its Transform; the rectangle is in canvas units (see Canvas).
//
//   size          = parent size × (anchorMax − anchorMin) + sizeDelta
//   anchor point  = parent rect min + parent size × (anchorMin + (anchorMax − anchorMin) × pivot)
//   pivot         = anchor point + anchoredPosition    (in the parent's local space)
//
// The element's local space has its origin at the pivot, so its own rectangle runs from
// −pivot × size to (1 − pivot) × size. The RectTransform keeps the Transform's local x
// and y on the pivot (z and the rotation and scale are the Transform's own); code that
// moves the Transform directly (SetPosition) moves the anchored position with it.
//
// World space of a canvas is window pixels with z = 0 (origin bottom-left, y up), so
// world corners can be compared with pointer positions; to put something in the 3D
// scene at a corner, a caller maps it through a camera:
//   camera.ScreenToWorldPoint(Vec3(corner.x, corner.y, metresInFrontOfTheCamera)).
//
// Nesting: a parent without a RectTransform counts as a zero-size rectangle at its
// origin, except the canvas's own object, whose rectangle is the canvas.

#include <array>

#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace salto::ui {

class Canvas;

class RectTransform final : public Component {
  SALTO_COMPONENT(RectTransform)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Anchors: fractions (0…1) of the parent rectangle, lower-left and upper-right.
  Vec2 AnchorMin() const { return _anchorMin; }
  Vec2 AnchorMax() const { return _anchorMax; }
  void SetAnchorMin(const Vec2& anchor);
  void SetAnchorMax(const Vec2& anchor);
  void SetAnchors(const Vec2& min, const Vec2& max);
  /// The pivot as a fraction of the element's own size (0.5, 0.5 is its centre).
  Vec2 Pivot() const { return _pivot; }
  void SetPivot(const Vec2& pivot);
  /// Canvas units from the anchor point to the pivot.
  Vec2 AnchoredPosition() const;
  void SetAnchoredPosition(const Vec2& position);
  /// Canvas units added to the anchors' span.
  Vec2 SizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(const Vec2& size);

  /// The element's size in canvas units.
  Vec2 Size() const;
  /// The element's rectangle in its own local space (origin at the pivot).
  Rect GetRect() const;
  /// The corners in world space (window pixels, see above): bottom-left, top-left,
  /// top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;
  /// The same corners in the element's local space.
  std::array<Vec3, 4> GetLocalCorners() const;
  /// True when a point in window pixels lies inside the rectangle (edges included).
  bool ContainsScreenPoint(const Vec2& screen) const;
  /// The smallest axis-aligned rectangle in window pixels around the element.
  Rect ScreenRect() const;

  /// The canvas this element belongs to (the nearest on the way up), or nullptr.
  Canvas* GetCanvas() const;
  /// Brings this element's and its parents' transforms in line with their anchored
  /// positions. Every query above does it; drawing and pointer events do it each frame.
  void UpdateLayout() const;
  /// The same for this element alone, its parents being laid out already (the canvas's
  /// walk, which goes top down).
  void UpdateLayoutSelf() const {
    Pull();
    Push();
  }

 private:
  friend class Canvas;

  /// The parent's rectangle in the parent's local space.
  Rect ParentRect() const;
  Vec2 AnchorPoint() const;
  void Pull() const;
  void Push() const;

  Vec2 _anchorMin{0.5f};
  Vec2 _anchorMax{0.5f};
  Vec2 _pivot{0.5f};
  mutable Vec2 _anchoredPosition{0.0f};
  Vec2 _sizeDelta{100.0f};

  // What the last Push wrote, so that a move made through the Transform is noticed.
  mutable Vec2 _appliedLocal{0.0f};
  mutable Vec2 _appliedAnchor{0.0f};
  mutable bool _applied = false;
};

}  // namespace salto::ui
