#pragma once
// Draws a skinned mesh: every vertex follows up to four bones (transforms of the
// skeleton) by its weights, on the GPU. The shared mesh can be swapped at run time
// (outfits); the bones stay.
//
// A bone's matrix is bone.LocalToWorld() · mesh.bindPoses[i]; a mesh without bone data,
// or a renderer without bones, is drawn rigidly at the renderer's transform.

#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

namespace salto {

class SkinnedMeshRenderer final : public Renderer {
  SALTO_COMPONENT(SkinnedMeshRenderer)

 public:
  /// Bones a mesh may use (the shader's limit).
  static constexpr int kMaxBones = 48;

  static void Reflect(FieldBuilder<Component>& f);

  const std::shared_ptr<Mesh>& SharedMesh() const { return _sharedMesh; }
  /// Swaps the drawn mesh (same skeleton; bone i of the new mesh is bone i here).
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) { _sharedMesh = std::move(mesh); }
  const std::vector<Handle<Transform>>& Bones() const { return _bones; }
  void SetBones(std::vector<Handle<Transform>> bones) { _bones = std::move(bones); }
  Handle<Transform> RootBone() const { return _rootBone; }
  void SetRootBone(Handle<Transform> root) { _rootBone = root; }

  /// The skinning matrices of the drawn pose (DrawnPoses), one per bone.
  std::vector<Mat4> BoneMatrices() const;
  /// Where vertex i of the shared mesh is drawn now, skinned on the CPU (tests, picking).
  Vec3 SkinnedPosition(std::size_t vertex) const;

  void CollectDraws(FrameList& frame) override;
  Bounds WorldBounds() const override;

 private:
  bool CanSkin() const;

  std::shared_ptr<Mesh> _sharedMesh;
  std::vector<Handle<Transform>> _bones;
  Handle<Transform> _rootBone;
  bool _warned = false;
};

}  // namespace salto
