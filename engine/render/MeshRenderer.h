#pragma once
// Draws the mesh of the MeshFilter on the same object with the renderer's material.

#include "engine/render/Renderer.h"

namespace salto {

class MeshFilter;

class MeshRenderer final : public Renderer {
  SALTO_COMPONENT(MeshRenderer)

 public:
  static void Reflect(FieldBuilder<Component>& f) { Renderer::Reflect(f); }

  void CollectDraws(FrameList& frame) override;
  Bounds WorldBounds() const override;
  /// The mesh drawn now (the filter's), or nullptr.
  const Mesh* DrawnMesh() const;
};

}  // namespace salto
