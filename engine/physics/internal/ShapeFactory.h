#pragma once
// Builds Bullet shapes from collider descriptions, and the mass properties of bodies.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/ColliderShape.h"

namespace salto::detail {

/// A built shape and the storage it refers to.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  // Triangle meshes refer to their vertex and index arrays; they live here.
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  float volume = 0.0f;       ///< m³; 0 for meshes
  float innerRadius = 0.0f;  ///< radius of a sphere that fits inside (for sweeps)

  explicit operator bool() const { return shape != nullptr; }
};

/// Builds `shape` with its world scale applied (absolute values). Returns an empty
/// result for a mesh without triangles.
BuiltShape BuildShape(const ColliderShape& shape, const Vec3& scale);

/// Applies a scale to a collider description's dimensions (what BuildShape does).
ColliderShape ScaledShape(const ColliderShape& shape, const Vec3& scale);

/// One solid part of a body, for its mass properties.
struct MassPart {
  const btCollisionShape* shape = nullptr;
  btTransform pose;  ///< relative to the body's object frame (unscaled)
  float volume = 0.0f;
};

/// Centre of mass (in the object frame) and the diagonal inertia about it for a body of
/// `mass` spread over the parts by volume.
struct MassProperties {
  btVector3 centerOfMass{0, 0, 0};
  btVector3 inertia{1, 1, 1};
};
MassProperties ComputeMass(const std::vector<MassPart>& parts, float mass);

}  // namespace salto::detail
