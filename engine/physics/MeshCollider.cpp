/*
 * Keeps the triangles of a mesh collider and lends them to the world through Shape. New triangles
 * replace the old ones only after every check has passed, and ShapeChanged then asks for a
 * rebuild.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void MeshCollider::Reflect(FieldBuilder<Component>& f) { Collider::Reflect(f); }

void MeshCollider::SetTriangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
  const std::string path = GetSceneObject().Path();
  if (indices.size() % 3 != 0) {
    LogError("physics: {}: a mesh needs three indices per triangle, got {}", path, indices.size());
    return;
  }
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // With 4 vertices the valid indices are 0 to 3. An empty mesh passes all checks, and the world
    // leaves it out with a warning.
    if (indices[i] >= vertices.size()) {
      LogError("physics: {}: mesh index {} is {}, past the {} vertices", path, i, indices[i], vertices.size());
      return;
    }
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!math::IsFinite(vertices[i])) {
      LogError("physics: {}: mesh vertex {} is not finite", path, i);
      return;
    }
  }
  _vertices = std::move(vertices);
  _indices = std::move(indices);
  ShapeChanged();
}

ColliderShape MeshCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ShapeKind::Mesh;
  // Pointers to the members, not copies: the next SetTriangles changes what they show.
  shape.vertices = &_vertices;
  shape.indices = &_indices;
  return shape;
}

}  // namespace salto
