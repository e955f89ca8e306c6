#pragma once
// A triangle-mesh collider for static track geometry (chutes, pipes, ramps), given from
// code. Only static: on an object with a RigidBody above it the mesh is left out of the
// world (with a warning). As a trigger, a mesh detects contact with its surface only; it
// has no inside.

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace salto {

class MeshCollider final : public Collider {
  SALTO_COMPONENT(MeshCollider)

 public:
  /// Fields: the Collider's. The triangles are not scene data; code sets them.
  static void Reflect(FieldBuilder<Component>& f);

  /// Replaces the triangles: vertices in local space, three indices per triangle (counter-
  /// clockwise seen from the solid side does not matter: both sides collide). Bad input
  /// (a count not a multiple of 3, an index out of range, a non-finite vertex) is logged
  /// and leaves the previous mesh in place. Takes effect in the next step.
  void SetTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
  const std::vector<Vec3>& Vertices() const { return _vertices; }
  const std::vector<std::uint32_t>& Indices() const { return _indices; }
  std::size_t TriangleCount() const { return _indices.size() / 3; }
  ColliderShape Shape() const override;

 private:
  std::vector<Vec3> _vertices;
  std::vector<std::uint32_t> _indices;
};

}  // namespace salto
