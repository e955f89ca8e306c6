#pragma once
// A triangle mesh: per-vertex positions, normals, texture coordinates, colours and up to
// four bone influences, an index list of triangles, and its bounds. Meshes come from
// procedural descriptions in data files (assets/meshes/*.json, see MeshBuilder) or from
// code, and are shared by reference (renderers and colliders hold shared pointers).
//
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points out of the front
// face, the side its normals point to.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/GpuResource.h"
#include "engine/scene/Asset.h"

namespace salto {

/// Bone indices and weights of one vertex; weights add up to 1 (or all 0: unskinned).
struct BoneWeights {
  std::array<std::uint16_t, 4> index{0, 0, 0, 0};
  std::array<float, 4> weight{0.0f, 0.0f, 0.0f, 0.0f};
};

class Mesh final : public Asset {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : _name(std::move(name)) {}

  /// Loads assets/meshes/*.json: a procedural description such as
  /// {"shape": "torus", "radius": 1, "thickness": 0.2} (see MeshBuilder::FromDescription).
  static const AssetType& StaticAssetType();

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  // Vertex data. Every non-empty attribute array has VertexCount() entries.
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;       ///< empty: white
  std::vector<BoneWeights> bones;  ///< empty: not skinned
  /// Three entries per triangle.
  std::vector<std::uint32_t> indices;
  /// Inverse bind matrices, one per bone (mesh space to bone space at bind time).
  std::vector<Mat4> bindPoses;

  std::size_t VertexCount() const { return positions.size(); }
  std::size_t TriangleCount() const { return indices.size() / 3; }
  /// The three corners of triangle i, in mesh space.
  std::array<Vec3, 3> Triangle(std::size_t i) const {
    return {positions[indices[3 * i]], positions[indices[3 * i + 1]], positions[indices[3 * i + 2]]};
  }
  bool IsSkinned() const { return !bones.empty(); }

  /// Box around the positions, as of the last RecalculateBounds (or MarkChanged).
  const Bounds& GetBounds() const { return _bounds; }
  void RecalculateBounds();
  /// Smooth normals from the triangles (area-weighted), for meshes built without them.
  void RecalculateNormals();
  /// Call after changing the arrays: recomputes the bounds and makes the device upload
  /// the mesh again. Checks the arrays agree (a programmer error otherwise).
  void MarkChanged();
  /// Grows with every MarkChanged; the device compares it with its copy.
  std::uint64_t Version() const { return _version; }

  /// Appends another mesh moved by `transform` (normals follow; bone data is kept).
  void Append(const Mesh& other, const Mat4& transform = Mat4(1.0f));
  /// Sets every vertex colour.
  void SetColor(const Color& color);

  /// The device's copy (internal to the device).
  GpuSlot& Gpu() const { return _gpu; }

 private:
  std::string _name;
  Bounds _bounds;
  std::uint64_t _version = 1;
  mutable GpuSlot _gpu;
};

}  // namespace salto
