/*
 * Loads meshes from JSON descriptions and keeps their derived data in step with the vertex arrays.
 * Positions set the vertex count; normals, uvs, colours and bone weights are either empty or
 * exactly as long. Code that edits the arrays directly must finish with MarkChanged, which checks
 * those lengths, refreshes the bounds and raises the version. Append and SetColor call it
 * themselves, whereas RecalculateNormals does not.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Assert.h"
#include "engine/io/JsonText.h"
#include "engine/render/MeshBuilder.h"

namespace salto {

const AssetType& Mesh::StaticAssetType() {
  static const AssetType type{
      "Mesh", [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<Json> json = ReadJsonFile(file, assetPath);
        if (!json) return json.GetError();
        Result<Mesh> mesh = MeshBuilder::FromDescription(json.Value(), assetPath);
        if (!mesh) return mesh.GetError();
        auto shared = std::make_shared<Mesh>(std::move(mesh.Value()));
        shared->SetName(std::filesystem::path(assetPath).stem().string());
        return std::shared_ptr<Asset>(std::move(shared));
      }};
  return type;
}

void Mesh::RecalculateBounds() {
  // Starts again from an empty box, since growing the old one could not shrink it after vertices
  // moved inwards.
  _bounds = Bounds{};
  for (const Vec3& p : positions) _bounds.Encapsulate(p);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0.0f));
  // The bound `t + 2` keeps the loop to whole triangles, also when there are no indices at all.
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3& a = positions[indices[t]];
    const Vec3& b = positions[indices[t + 1]];
    const Vec3& c = positions[indices[t + 2]];
    const Vec3 n = glm::cross(b - a, c - a);  // length is twice the area: area weighting
    // Vertices shared between triangles collect the normals of each of them, which smooths the
    // edge; a hard edge needs separate vertices.
    for (int k = 0; k < 3; ++k) normals[indices[t + k]] += n;
  }
  for (Vec3& n : normals) n = math::SafeNormalize(n);
}

// The GPU copy is refreshed when this version differs from the one it was made from, so edits
// without this call may not reach the screen.
void Mesh::MarkChanged() {
  const std::size_t n = positions.size();
  SALTO_ASSERT(normals.empty() || normals.size() == n, "mesh normals do not match its positions");
  SALTO_ASSERT(uvs.empty() || uvs.size() == n, "mesh uvs do not match its positions");
  SALTO_ASSERT(colors.empty() || colors.size() == n, "mesh colours do not match its positions");
  SALTO_ASSERT(bones.empty() || bones.size() == n, "mesh bone weights do not match its positions");
  SALTO_ASSERT(indices.size() % 3 == 0, "mesh indices are not whole triangles");
  for (std::uint32_t i : indices) SALTO_ASSERT(i < n, "mesh index out of range");
  RecalculateBounds();
  ++_version;
}

void Mesh::Append(const Mesh& other, const Mat4& transform) {
  // Taken before any vertex is added: with 4 vertices already here, the other mesh's index 2
  // becomes 6.
  const auto base = static_cast<std::uint32_t>(positions.size());
  // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, where
  // the plain matrix would tilt them.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  const bool hadColors = !colors.empty() || !other.colors.empty();
  const bool hadBones = !bones.empty() || !other.bones.empty();
  // If only one mesh has colours or bones, the other side is filled with defaults so that the
  // arrays stay as long as the positions. This must happen before the loop, while positions.size()
  // still counts the old vertices alone.
  if (hadColors && colors.empty()) colors.assign(positions.size(), Color::White());
  if (hadBones && bones.empty()) bones.assign(positions.size(), BoneWeights{});
  if (normals.size() < positions.size()) normals.resize(positions.size(), Vec3(0, 1, 0));
  if (uvs.size() < positions.size()) uvs.resize(positions.size(), Vec2(0.0f));
  for (std::size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(Vec3(transform * Vec4(other.positions[i], 1.0f)));
    normals.push_back(i < other.normals.size() ? math::SafeNormalize(normalMatrix * other.normals[i]) : Vec3(0, 1, 0));
    uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0.0f));
    if (hadColors) colors.push_back(i < other.colors.size() ? other.colors[i] : Color::White());
    if (hadBones) bones.push_back(i < other.bones.size() ? other.bones[i] : BoneWeights{});
  }
  // A mirroring transform turns the winding inside out; keep fronts facing out.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  // With a base of 4, triangle 0, 1, 2 is added as 4, 5, 6, or as 4, 6, 5 when mirrored.
  for (std::size_t t = 0; t + 2 < other.indices.size(); t += 3) {
    indices.push_back(base + other.indices[t]);
    indices.push_back(base + other.indices[t + (mirrored ? 2 : 1)]);
    indices.push_back(base + other.indices[t + (mirrored ? 1 : 2)]);
  }
  MarkChanged();
}

void Mesh::SetColor(const Color& color) {
  // Replaces any per-vertex colours with one entry for each position.
  colors.assign(positions.size(), color);
  MarkChanged();
}

}  // namespace salto
