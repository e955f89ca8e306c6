#pragma once
// Draws the ParticleSystem on the same object as soft quads that face the camera. The
// material's "_Color" multiplies every particle's colour, so tinting this renderer's
// material tints the effect; its blend (additive or alpha) and "_MainTex" apply. With
// no material, an additive soft dot is used.

#include "engine/render/Renderer.h"

namespace salto {

class ParticleSystem;

class ParticleSystemRenderer final : public Renderer {
  SALTO_COMPONENT(ParticleSystemRenderer)

 public:
  static void Reflect(FieldBuilder<Component>& f) { Renderer::Reflect(f); }

  void CollectDraws(FrameList& frame) override;
  Bounds WorldBounds() const override;

 protected:
  const std::shared_ptr<Material>& FallbackMaterial() const override { return Material::DefaultParticle(); }
};

}  // namespace salto
