#pragma once
// The geometric description of a collider, in its object's local space before scale.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace salto {

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Mesh };

/// What a collider asks the world to build. Unused fields keep their defaults.
struct ColliderShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 size{1.0f};                                      ///< box: full edge lengths
  float radius = 0.5f;                                  ///< sphere and capsule
  float height = 2.0f;                                  ///< capsule: total length including both caps
  int axis = 1;                                         ///< capsule: 0 = x, 1 = y, 2 = z
  const std::vector<Vec3>* vertices = nullptr;          ///< mesh; owned by the collider
  const std::vector<std::uint32_t>* indices = nullptr;  ///< mesh: three per triangle
};

}  // namespace salto
