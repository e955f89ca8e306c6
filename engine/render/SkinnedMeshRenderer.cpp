/*
 * Turns a skinned mesh and its bones into one draw item per frame. CanSkin chooses the path: if it
 * holds, CollectDraws appends the bone matrices to the palette shared by the whole frame and the
 * item refers to its own slice; if not, the item carries a single model matrix. SkinnedPosition
 * and WorldBounds branch on the same test, so they agree with what is drawn.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void SkinnedMeshRenderer::Reflect(FieldBuilder<Component>& f) {
  Renderer::Reflect(f);
  f.Add("_sharedMesh", &SkinnedMeshRenderer::_sharedMesh);
  f.Add("_bones", &SkinnedMeshRenderer::_bones);
  f.Add("_rootBone", &SkinnedMeshRenderer::_rootBone);
}

// Exactly 48 bones still skin; 49 make the whole mesh rigid rather than dropping the extra bone.
bool SkinnedMeshRenderer::CanSkin() const {
  return _sharedMesh && _sharedMesh->IsSkinned() && !_bones.empty() && static_cast<int>(_bones.size()) <= kMaxBones;
}

std::vector<Mat4> SkinnedMeshRenderer::BoneMatrices() const {
  std::vector<Mat4> matrices(_bones.size(), Mat4(1.0f));
  // Stands in for bones whose handle resolves to null. Every bone keeps its slot, so the vertices'
  // bone indices stay valid.
  const Mat4 fallback = DrawnMatrix(GetTransform());
  for (std::size_t i = 0; i < _bones.size(); ++i) {
    const Transform* bone = _bones[i].Get();
    const Mat4 bindPose = _sharedMesh && i < _sharedMesh->bindPoses.size() ? _sharedMesh->bindPoses[i] : Mat4(1.0f);
    matrices[i] = (bone != nullptr ? DrawnMatrix(*bone) : fallback) * bindPose;
  }
  return matrices;
}

Vec3 SkinnedMeshRenderer::SkinnedPosition(std::size_t vertex) const {
  SALTO_ASSERT(_sharedMesh && vertex < _sharedMesh->VertexCount(), "vertex out of range");
  const Vec4 p(_sharedMesh->positions[vertex], 1.0f);
  if (!CanSkin()) return Vec3(DrawnMatrix(GetTransform()) * p);
  const std::vector<Mat4> matrices = BoneMatrices();
  const BoneWeights& w = _sharedMesh->bones[vertex];
  Vec4 out(0.0f);
  // Blends the positions each bone would give: weights 0.75 and 0.25 put the vertex a quarter of
  // the way from the first bone's result to the second's.
  for (int k = 0; k < 4; ++k) {
    if (w.weight[static_cast<std::size_t>(k)] <= 0.0f) continue;
    // An index past the list uses the last bone: with 3 bones, index 7 reads matrix 2. CanSkin has
    // ruled out an empty list, so size() - 1 cannot wrap.
    const std::size_t bone = std::min<std::size_t>(w.index[static_cast<std::size_t>(k)], matrices.size() - 1);
    out += (matrices[bone] * p) * w.weight[static_cast<std::size_t>(k)];
  }
  return Vec3(out);
}

void SkinnedMeshRenderer::CollectDraws(FrameList& frame) {
  if (!_sharedMesh || _sharedMesh->TriangleCount() == 0) return;
  DrawItem item;
  item.mesh = _sharedMesh.get();
  item.material = &DrawMaterial();
  item.castShadows = CastShadows();
  item.receiveShadows = ReceiveShadows();
  if (CanSkin()) {
    // Must be read before the matrices are pushed: with 20 already in the palette and 5 bones,
    // this item owns entries 20 to 24.
    item.skinOffset = static_cast<int>(frame.skinPalette.size());
    item.skinCount = static_cast<int>(_bones.size());
    for (const Mat4& m : BoneMatrices()) frame.skinPalette.push_back(m);
  } else {
    // The flag limits the warning to once per renderer; without it the log would get a line every
    // frame.
    if (static_cast<int>(_bones.size()) > kMaxBones && !_warned) {
      LogWarning("{}: a skinned mesh with {} bones is drawn unskinned (at most {})", GetSceneObject().Path(),
                 _bones.size(), kMaxBones);
      _warned = true;
    }
    item.model = DrawnMatrix(GetTransform());
  }
  const Bounds bounds = WorldBounds();
  item.worldBounds = bounds;
  // Signed distance of the box centre along the view direction, so the frame's camera must be set
  // before draws are collected.
  item.viewDepth = glm::dot(bounds.Center() - frame.camera.position, frame.camera.forward);
  (item.material->IsTransparent() ? frame.transparent : frame.opaque).push_back(item);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
  if (!_sharedMesh) return {};
  if (!CanSkin()) return _sharedMesh->GetBounds().Transformed(DrawnMatrix(GetTransform()));
  // The bind-pose box carried by the root bone (or the first bone), grown a little for
  // limbs that swing out of it.
  const Transform* root = _rootBone.Get();
  if (root == nullptr) root = _bones.front().Get();
  Bounds b = _sharedMesh->GetBounds();
  const Vec3 grow = b.Extents() * 0.5f;
  b.min -= grow;
  b.max += grow;
  const Mat4 rootMatrix =
      root != nullptr
          ? DrawnMatrix(*root) * (_sharedMesh->bindPoses.empty() ? Mat4(1.0f) : _sharedMesh->bindPoses.front())
          : DrawnMatrix(GetTransform());
  return b.Transformed(rootMatrix);
}

}  // namespace salto
