/*
 * Turns the filter's mesh into one draw item, filed as opaque or transparent by its material, and
 * reports the matching world box; both take the mesh from DrawnMesh and the pose from DrawnMatrix,
 * so they agree.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"

namespace salto {

const Mesh* MeshRenderer::DrawnMesh() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter != nullptr ? filter->GetMesh().get() : nullptr;
}

void MeshRenderer::CollectDraws(FrameList& frame) {
  const Mesh* mesh = DrawnMesh();
  if (mesh == nullptr || mesh->TriangleCount() == 0) return;
  DrawItem item;
  item.mesh = mesh;
  item.material = &DrawMaterial();
  item.model = DrawnMatrix(GetTransform());
  item.castShadows = CastShadows();
  item.receiveShadows = ReceiveShadows();
  item.worldBounds = mesh->GetBounds().Transformed(item.model);
  // Depth along the camera's forward axis, not distance: with a unit forward, a centre 3 m ahead
  // and 4 m aside gives 3, not 5.
  item.viewDepth =
      glm::dot(Vec3(item.model * Vec4(mesh->GetBounds().Center(), 1.0f)) - frame.camera.position, frame.camera.forward);
  (item.material->IsTransparent() ? frame.transparent : frame.opaque).push_back(item);
}

Bounds MeshRenderer::WorldBounds() const {
  const Mesh* mesh = DrawnMesh();
  if (mesh == nullptr) return {};
  return mesh->GetBounds().Transformed(DrawnMatrix(GetTransform()));
}

}  // namespace salto
