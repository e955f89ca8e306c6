#pragma once
// What the debug drawing shows of the physics world: every collider's shape where the
// world places it, and the contact points of the last step.

#include "engine/core/Object.h"
#include "engine/physics/ColliderShape.h"

namespace salto {

class Collider;

/// One collider as the world sees it. Sizes are in world units (scale applied).
struct DebugShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 position{0.0f};  ///< centre of the shape
  Quat rotation = math::Identity();
  Vec3 size{0.0f};      ///< box: full edge lengths
  float radius = 0.0f;  ///< sphere, capsule
  float height = 0.0f;  ///< capsule, total
  int axis = 1;         ///< capsule axis in the shape's own frame
  bool isTrigger = false;
  bool enabled = false;       ///< false for colliders that exist but are disabled or inactive
  Handle<Collider> collider;  ///< for a mesh, the MeshCollider holds the triangles
};

/// A solid contact point found in the last step.
struct DebugContact {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  ///< unit; from the second collider of the pair toward the first
};

}  // namespace salto
