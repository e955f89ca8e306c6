#pragma once
// Axis-aligned bounding boxes, in whatever space their points are in.

#include <limits>

#include "engine/math/Math.h"

namespace salto {

/// An axis-aligned box given by its corners. A default box is empty (min > max).
struct Bounds {
  Vec3 min{std::numeric_limits<float>::max()};
  Vec3 max{std::numeric_limits<float>::lowest()};

  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vec3 Center() const { return (min + max) * 0.5f; }
  /// Half the size along each axis.
  Vec3 Extents() const { return (max - min) * 0.5f; }
  Vec3 Size() const { return max - min; }
  void Encapsulate(const Vec3& point) {
    min = glm::min(min, point);
    max = glm::max(max, point);
  }
  void Encapsulate(const Bounds& other) {
    if (other.IsEmpty()) return;
    Encapsulate(other.min);
    Encapsulate(other.max);
  }
  bool Contains(const Vec3& p, float tolerance = 0.0f) const {
    return p.x >= min.x - tolerance && p.y >= min.y - tolerance && p.z >= min.z - tolerance &&
           p.x <= max.x + tolerance && p.y <= max.y + tolerance && p.z <= max.z + tolerance;
  }
  /// The box around this box's eight corners after `matrix`.
  Bounds Transformed(const Mat4& matrix) const {
    Bounds out;
    if (IsEmpty()) return out;
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
      out.Encapsulate(Vec3(matrix * Vec4(corner, 1.0f)));
    }
    return out;
  }
};

}  // namespace salto
