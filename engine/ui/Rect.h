#pragma once
// An axis-aligned rectangle in some 2D space (a UI element's local space, canvas units,
// or window pixels), given by its lower-left and upper-right corners.

#include "engine/math/Math.h"

namespace salto::ui {

struct Rect {
  Vec2 min{0.0f};  ///< lower-left corner
  Vec2 max{0.0f};  ///< upper-right corner

  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  /// Inclusive on every edge, so a point on a shared edge belongs to both rectangles.
  bool Contains(const Vec2& point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace salto::ui
